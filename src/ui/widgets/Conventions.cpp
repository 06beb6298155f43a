/*
 * Makes Italian the default locale for all later number and date formatting, installs the report
 * font substitutions, and reads a file or resource as UTF-8 text.
 */
#include "ui/widgets/Conventions.h"

#include "core/report/Report.h"

#include <QFile>
#include <QFont>
#include <QLocale>

namespace tallivo {

void applyFormatConventions() {
    QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    report::installFontSubstitutions();
}

QString resourceText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace tallivo
