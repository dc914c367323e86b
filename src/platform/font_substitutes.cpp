#include "font_substitutes.h"

#include "platform/desktop/bundled_fonts.h"
#include "sysutils.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace {

// What a named face resolves to: the family to ask for, and the substitute entry when a
// stand-in (or fontconfig's nearest face) replaces a face that is not installed or does not
// draw as the design has it.
struct Resolved {
    QString family;
    const FontSubstitute* substitute;
};

QFont fontAt(const QString& family, bool bold, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

Resolved resolveIn(std::string_view face, std::span<const FontSubstitute> substitutes)
{
    AddBundledFonts();
    const QString named = Utf8Text(face);
    for (const FontSubstitute& substitute : substitutes) {
        if (substitute.named == face && !DrawsAsDesigned(named, substitute))
            return {Utf8Text(substitute.standIn), &substitute};
    }
    return {named, nullptr};
}

const Resolved& resolve(std::string_view face)
{
    // Asking the font database is slow (a tenth of a millisecond a face, more to measure it):
    // once a run is enough, as fonts are not installed while the game runs. The widgets live on
    // the GUI thread only.
    static std::map<std::string, Resolved, std::less<>> resolved;
    if (const auto found = resolved.find(face); found != resolved.end())
        return found->second;
    return resolved.emplace(std::string(face), resolveIn(face, kFontSubstitutes)).first->second;
}

// The line height (ascent + descent) of one face at any pixel size. Loading a face at a new size
// through the font database matches it in fontconfig again, a fifth of a millisecond a size; a
// copy of a loaded face at another size costs a hundredth of that and has the same ascent and
// descent. So the face is loaded once, at the size of the first search of the run (the font
// cache keeps it), and copied at each size measured.
class LineHeights {
public:
    LineHeights(const QString& family, bool bold, int pixels) : family_(family), bold_(bold)
    {
        static std::map<std::pair<QString, bool>, int> loadedAt;
        const int loaded = loadedAt.try_emplace({family, bold}, pixels).first->second;
        face_ = QRawFont::fromFont(fontAt(family, bold, loaded));
    }

    int at(int pixels)
    {
        face_.setPixelSize(pixels);
        if (!face_.isValid()) // a face that cannot be copied at another size: loaded at that size
            return QFontMetrics(fontAt(family_, bold_, pixels)).height();
        // As QFontMetrics::height counts it.
        return qRound(face_.ascent()) + qRound(face_.descent());
    }

private:
    QString family_;
    bool bold_;
    QRawFont face_;
};

} // namespace

QString WindowCharacters()
{
    QString characters;
    for (char16_t c = u' '; c <= u'~'; ++c)
        characters += QChar(c);
    characters += QChar(u'®');
    for (char16_t c = u'А'; c <= u'я'; ++c)
        characters += QChar(c);
    characters += QChar(u'Ё');
    characters += QChar(u'ё');
    return characters;
}

bool DrawsAsDesigned(const QString& family, const FontSubstitute& substitute)
{
    // Without the face Qt would measure the face that fontconfig or Windows puts in its place.
    if (!QFontDatabase::hasFamily(family))
        return false;
    for (const LineHeightAt& designed : substitute.lineHeights) {
        const QFontMetrics metrics(fontAt(family, substitute.bold, designed.pixels));
        if (metrics.height() != designed.lineHeight)
            return false;
    }
    // The face's own characters: a QFontMetrics would count those of the faces Qt falls back to.
    const int pixels = substitute.lineHeights.empty() ? 11 : substitute.lineHeights.front().pixels;
    const QRawFont face = QRawFont::fromFont(fontAt(family, substitute.bold, pixels));
    const QString characters = WindowCharacters();
    return face.isValid() &&
           std::all_of(characters.begin(), characters.end(), [&face](QChar c) { return face.supportsCharacter(c); });
}

QString FamilyFor(std::string_view face) { return resolve(face).family; }

QString FamilyFor(std::string_view face, std::span<const FontSubstitute> substitutes)
{
    return resolveIn(face, substitutes).family;
}

int DesignedLineHeight(const FontSubstitute& substitute, int pixels)
{
    const LineHeightAt* nearest = nullptr;
    for (const LineHeightAt& known : substitute.lineHeights) {
        if (nearest == nullptr || std::abs(known.pixels - pixels) < std::abs(nearest->pixels - pixels))
            nearest = &known;
    }
    if (nearest == nullptr)
        return 0;
    return static_cast<int>(std::lround(static_cast<double>(pixels) * nearest->lineHeight / nearest->pixels));
}

int PixelSizeWithin(const QString& family, bool bold, int lineHeight, int near)
{
    static std::map<std::tuple<QString, bool, int>, int> measured;
    const auto key = std::make_tuple(family, bold, lineHeight);
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;
    // Start at the asked size, which a stand-in of similar design is close to, and step to the
    // last size that fits. Line heights grow with the size and are not below it, so no size
    // above the line height fits; the bound also ends the search in a face whose height does not
    // follow its size.
    const int largest = std::max(1, lineHeight);
    int pixels = std::clamp(near, 1, largest);
    LineHeights heights(family, bold, pixels);
    while (pixels > 1 && heights.at(pixels) > lineHeight)
        --pixels;
    while (pixels < largest && heights.at(pixels + 1) <= lineHeight)
        ++pixels;
    measured.emplace(key, pixels);
    return pixels;
}

QFont FontFor(const FontDescription& description, double scale)
{
    const Resolved& face = resolve(description.face);
    int pixels = std::max(1, static_cast<int>(std::lround(description.pixels * scale)));
    if (face.substitute != nullptr) {
        if (const int lineHeight = DesignedLineHeight(*face.substitute, pixels); lineHeight > 0)
            pixels = PixelSizeWithin(face.family, description.bold, lineHeight, pixels);
    }
    QFont font(face.family);
    font.setPixelSize(pixels);
    font.setBold(description.bold);
    return font;
}

QFont FontAtScreenResolution(const FontDescription& description, int designDotsPerInch)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : designDotsPerInch;
    return FontFor(description, dpi / designDotsPerInch);
}
