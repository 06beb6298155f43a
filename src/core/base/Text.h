#pragma once

#include <QString>

namespace tallivo {

// Removes every character with a code of 32 or less from both ends; inner characters stay.
QString trimmed(const QString& text);

// Upper-cases the letters a to z only: accented letters and every other character stay as they are.
QString upperAZ(const QString& text);

// True when the text is not empty and made only of the digits 0 to 9.
bool isDigitsOnly(const QString& text);

// "Rossi Mario e altri": a text trimmed and cut to `capacity` characters at the last blank that fits (or hard,
// when one word is longer than the field).
QString fittedText(const QString& text, int capacity);

} // namespace tallivo
