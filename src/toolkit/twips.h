// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>
#include <cstdint>

namespace keldar::toolkit {

// The window layout is given in twips (1/1440 inch). At 96 dpi 15 twips make one logical
// pixel, and Qt scales logical pixels for other screens.
constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, to the nearest pixel (every design position is a multiple of 15).
constexpr int Pixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// A rectangle given as left, top, width and height in twips.
inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

// A colour written as &H00BBGGRR: red in the lowest byte, blue in the third.
constexpr QRgb RgbFromBgr(std::uint32_t bgr) {
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline QColor ColourFromBgr(std::uint32_t bgr) {
    return QColor(RgbFromBgr(bgr));
}

}  // namespace keldar::toolkit
