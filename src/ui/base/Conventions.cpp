#include "ui/base/Conventions.h"

#include "core/report/Report.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <QTranslator>

#include <clocale>
#include <optional>
#include <vector>

namespace tallivo {

void applyFormatConventions() {
    QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    report::installFontSubstitutions();
}

namespace {

// What the toolkit reads for its system locale, in the order it reads them.
constexpr const char* kLocaleVariables[] = {"LC_ALL",      "LC_NUMERIC", "LC_TIME", "LC_MONETARY",
                                            "LC_MESSAGES", "LANG",       "LANGUAGE"};

} // namespace

struct ItalianToolkit::Kept {
    std::vector<std::pair<const char*, std::optional<QByteArray>>> environment;
    QTranslator translator;
};

ItalianToolkit::ItalianToolkit() : m_kept(new Kept) {
    for (const char* name : kLocaleVariables) {
        m_kept->environment.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    qputenv("LANG", "it_IT.UTF-8");
    qputenv("LANGUAGE", "it");
}

ItalianToolkit::~ItalianToolkit() {
    delete m_kept;
}

void ItalianToolkit::speakItalian() {
    // The system locale is read once: from here on the programs the user opens from ours (a PDF viewer, the
    // spreadsheet) get the user's own variables back.
    (void)QLocale::system().name();
    for (const auto& [name, value] : m_kept->environment)
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    // The C library keeps reading numbers with a point, whatever the machine's Italian locale would say.
    std::setlocale(LC_NUMERIC, "C");
    if (m_kept->translator.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_kept->translator);
    applyFormatConventions();
}

QPixmap svgPixmap(const QString& svg, QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/images/") + svg);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter p(&pixmap);
    renderer.render(&p);
    p.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QString resourceText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace tallivo
