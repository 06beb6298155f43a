/*
 * Maps a shell-open text to a URL in a fixed order: one pair of quotes is dropped, then mailto,
 * then web, then everything else is taken as a local path.
 */
#include "core/shell/ShellOpen.h"

#include <QUrlQuery>

namespace tallivo {

QUrl shellOpenUrl(const QString& input) {
    QString text = input;
    // Requiring two characters stops a lone '"' from counting as both the opening and the closing
    // quote.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);

    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        const QString rest = text.mid(7);
        const qsizetype q = rest.indexOf(QLatin1Char('?'));
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(q < 0 ? rest : rest.left(q));
        if (q >= 0) {
            QUrlQuery query;
            for (const QString& item : rest.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                const qsizetype eq = item.indexOf(QLatin1Char('='));
                const QString key = eq < 0 ? item : item.left(eq);
                const QString value = eq < 0 ? QString() : item.mid(eq + 1);
                // Only the value is percent-encoded, so blanks and '&' in a subject or body
                // survive. The key is kept as typed.
                query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
            }
            url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        }
        return url;
    }
    if (text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        return QUrl(text);
    return QUrl::fromLocalFile(text);
}

} // namespace tallivo
