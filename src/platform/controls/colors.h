#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

// Colours as the form description names them: fixed RGB values, or a colour of the window
// system's look, taken from the application's fixed palette.
struct TColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    QPalette::ColorRole systemRole = QPalette::NoRole;

    QColor resolve(const QPalette& palette) const
    {
        return systemRole == QPalette::NoRole ? QColor(red, green, blue) : palette.color(systemRole);
    }
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clTeal{0, 128, 128};
inline constexpr TColor clOlive{128, 128, 0};
inline constexpr TColor clNavy{0, 0, 128};
inline constexpr TColor clPurple{128, 0, 128};
inline constexpr TColor clBtnFace{0, 0, 0, QPalette::Button};
inline constexpr TColor clWindow{0, 0, 0, QPalette::Base};
