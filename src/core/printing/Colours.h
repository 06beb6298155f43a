#pragma once

#include <QColor>

// The colours of the two register families, for the windows and for what is printed alike.
namespace tallivo::colours {

inline constexpr QColor kReceipts(0x2F, 0x8C, 0xAB); // teal: receipts and the income statement
inline constexpr QColor kPayments(0x54, 0x68, 0xB0); // slate: payments and the expense statement

} // namespace tallivo::colours
