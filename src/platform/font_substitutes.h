#pragma once

#include "form_description.h"

#include <QFont>

#include <span>

// The faces that the window names are those of another desktop. Where a named face is installed
// and draws as the design has it (every character that the window shows, at the design's line
// heights) it is used as it is; otherwise a face of similar design from Debian's font packages
// stands in, and where that is missing too, fontconfig's nearest face. A face that stands in takes
// the largest pixel size whose line height (ascent + descent) is no more than the named face's at
// the asked size, so that the fields and line boxes keep the heights they were designed with.

// The line height of a named face at one pixel size, as the design's own numbers give it (a
// bordered field is its font's line height + 8 high; a fitted label is its line height high).
struct LineHeightAt {
    int pixels;
    int lineHeight;
};

struct FontSubstitute {
    std::string_view named;
    std::string_view standIn; // a family, pinned to one foundry where copies differ
    std::string_view debianPackage;
    // At other sizes the line height is in proportion to that at the nearest size listed.
    std::span<const LineHeightAt> lineHeights;
    bool bold; // the weight at which the window shows the listed sizes
};

// Every character that the window and its boxes show in a named face: printable ASCII (digits,
// "x", the stake and the failure messages), the maker's "®" and the Russian alphabet.
QString WindowCharacters();

// 13 at 11 px (the window's "0"). The caption font's 13 px is left to the proportion (15): DejaVu
// Sans at 14 px, the size that a line height of 16 would give, is so much wider that the caption
// over the coins would run under the pay table's box.
inline constexpr LineHeightAt kSansSerifLineHeights[] = {{11, 13}};
// 1.375 x the size: 52 - 8 at 32 px.
inline constexpr LineHeightAt kPalatinoLineHeights[] = {{19, 26}, {24, 33}, {32, 44}};

inline constexpr FontSubstitute kFontSubstitutes[] = {
    {"MS Sans Serif", "DejaVu Sans", "fonts-dejavu-core", kSansSerifLineHeights, false},
#ifdef _WIN32
    // The OpenType copy of P052 that the program carries, by the name Windows gives it (Windows'
    // font engine knows no foundries).
    {"Palatino Linotype", "P052", "fonts-urw-base35", kPalatinoLineHeights, true},
#else
    // The OpenType copy of P052; the Type 1 copies of the same face have other metrics.
    {"Palatino Linotype", "P052 [UKWN]", "fonts-urw-base35", kPalatinoLineHeights, true},
#endif
};

// The family to ask Qt for in place of `face`. Each face is looked up once a run.
QString FamilyFor(std::string_view face);

// The same, by the entries of `substitutes` and measured afresh: a named face that has an entry
// is taken only where DrawsAsDesigned holds, else its stand-in.
QString FamilyFor(std::string_view face, std::span<const FontSubstitute> substitutes);

// Whether the installed `family` can be the named face of `substitute`: it has every one of
// WindowCharacters() and, at each size listed, the listed line height. A bitmap face whose
// strikes are taller (Wine's "MS Sans Serif" is 16 high at 11 px), or one without the Russian
// letters, would make the window scale itself to it, or show its texts in a fallback face.
bool DrawsAsDesigned(const QString& family, const FontSubstitute& substitute);

// The named face's line height at `pixels`, by the table above.
int DesignedLineHeight(const FontSubstitute& substitute, int pixels);

// The largest pixel size at which `family` has a line height of at most `lineHeight`; 1 if
// none has. The search starts at `near`. Each (family, bold, line height) is measured once a run.
int PixelSizeWithin(const QString& family, bool bold, int lineHeight, int near);

// The font that a font description gives, its pixel size multiplied by `scale`, in the
// face that stands in where the named one is missing.
QFont FontFor(const FontDescription& description, double scale = 1.0);

// The font that a description made for `designDotsPerInch` gives at the primary screen's
// resolution. The window's font and the application's default come from here alike, so that
// the same description gives the same font, and Qt loads its face once.
QFont FontAtScreenResolution(const FontDescription& description, int designDotsPerInch);
