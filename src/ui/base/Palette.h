#pragma once

#include "core/printing/Colours.h"

#include <QColor>

// The colours of the product's look, shared by every window.
namespace tallivo::palette {

inline const QColor kNavy(0x1F, 0x3A, 0x68);      // captions, titles, the record number
inline const QColor kSteelBlue(0x46, 0x82, 0xB4); // the status strip, window gradients
// Every workspace window's background runs from a blue of its family down to white.
inline const QColor kTealBlue = colours::kReceipts;  // receipts and the income statement
inline const QColor kSlateBlue = colours::kPayments; // payments and the expense statement
inline const QColor kBand(0xE3, 0xEE, 0xF9);         // the pale bands of the cards
inline const QColor kBandBorder(0xA9, 0xC6, 0xE3);   // their borders and those of command panels

} // namespace tallivo::palette
