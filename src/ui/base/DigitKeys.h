#pragma once

class QKeyEvent;

namespace tallivo {

// Keys a digits-only field lets through: 0 to 9, Backspace, Delete, Left and Right; Enter (which
// moves on) and Tab (so the keyboard can still leave the field).
bool isDigitFieldKey(const QKeyEvent* key);

} // namespace tallivo
