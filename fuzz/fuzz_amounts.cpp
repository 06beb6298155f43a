// Amounts as typed, imported or stored: parsed, normalised, and the balance of two of them.
#include "core/rules/Amounts.h"

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    amounts::parse(QByteArrayView(bytes));
    const QString text = QString::fromUtf8(bytes);
    amounts::parse(text);
    const QString normal = amounts::normalised(text);
    // What normalisation makes of a field's text (at most 15 characters; imports refuse longer ones before
    // normalising) always reads back.
    if (text.size() <= amounts::kStoredLength && amounts::parse(normal) == std::nullopt)
        __builtin_trap();
    const qsizetype half = bytes.size() / 2;
    amounts::balance(QString::fromUtf8(bytes.left(half)), QString::fromUtf8(bytes.mid(half)), QString());
    return 0;
}
