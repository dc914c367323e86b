#pragma once

#include "form_description.h"

#include <QFont>

// The faces that the window names are those of another desktop. Where a named face is installed
// it is used as it is; otherwise a face of similar design and metrics from Debian's font
// packages stands in, and where that is missing too, fontconfig's nearest face.
struct FontSubstitute {
    std::string_view named;
    std::string_view standIn; // a family, pinned to one foundry where copies differ
    std::string_view debianPackage;
};

inline constexpr FontSubstitute kFontSubstitutes[] = {
    {"MS Sans Serif", "DejaVu Sans", "fonts-dejavu-core"},
    // The OpenType copy of P052; the Type 1 copies of the same face have other metrics.
    {"Palatino Linotype", "P052 [UKWN]", "fonts-urw-base35"},
};

// The family to ask Qt for in place of `face`.
QString familyFor(std::string_view face);

// The font that a description's font spec gives, its pixel size multiplied by `scale`.
QFont fontFor(const FontSpec& spec, double scale = 1.0);
