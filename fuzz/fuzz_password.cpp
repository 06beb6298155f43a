// The password store as found on disk: the INI text read, a key changed and written back, the value unscrambled.
#include "core/base/IniFile.h"
#include "core/shell/Crypt.h"

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini(bytes);
    const std::optional<QString> value = ini.value(QStringLiteral("Accesso"), QStringLiteral("Valore"));
    if (value)
        unscramble(*value);
    unscramble(QString::fromLatin1(bytes));
    ini.setValue(QStringLiteral("Accesso"), QStringLiteral("Valore"), scramble(QStringLiteral("PROVA")));
    const IniFile again(ini.bytes());
    if (again.value(QStringLiteral("Accesso"), QStringLiteral("Valore")) != scramble(QStringLiteral("PROVA")))
        __builtin_trap(); // a value set must read back
    return 0;
}
