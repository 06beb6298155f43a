#pragma once

#include <QString>

namespace tallivo {

class Platform;

// Shell-open: hands a file, a folder, a web address or a "mailto:" text to the desktop shell. File
// paths and "mailto:" texts come wrapped in double quotes. Whether the shell manages to open it is
// not the program's business: nothing is reported.
class TMisc {
public:
    static void Open(Platform& platform, const QString& text);
};

} // namespace tallivo
