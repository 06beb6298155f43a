#pragma once

#include <QString>
#include <QUrl>

namespace tallivo {

// The maker's addresses, defined once.
inline const QString kMakerEmail = QStringLiteral("info@studioverdemare.it");
inline const QString kMakerWebSite = QStringLiteral("https://www.studioverdemare.it");

// What the desktop shell is asked to open for a text handed to shell-open: one pair of surrounding
// double quotes is dropped; "mailto:", "http:" and "https:" texts are URLs (a mailto's subject and
// body percent-encoded); anything else is a local file or folder.
QUrl shellOpenUrl(const QString& text);

} // namespace tallivo
