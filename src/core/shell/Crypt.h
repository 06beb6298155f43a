#pragma once

#include <QString>

#include <optional>

namespace tallivo {

// The scrambling of the access password: a 16-bit running key over bytes, written as hexadecimal.
// Every character enters as its code modulo 256, so only texts of codes 0 to 255 come back as they were.

// Two upper-case hexadecimal digits per character.
QString scramble(const QString& plain);

// The inverse of scramble; a final odd digit is ignored. Empty when a pair is not a hexadecimal number.
std::optional<QString> unscramble(const QString& hex);

} // namespace tallivo
