#include "font_substitutes.h"

#include "sysutils.h"

#include <QFontDatabase>

#include <cmath>

QString familyFor(std::string_view face)
{
    const QString named = Utf8Text(face);
    if (QFontDatabase::hasFamily(named))
        return named;
    for (const FontSubstitute& substitute : kFontSubstitutes) {
        if (substitute.named == face)
            return Utf8Text(substitute.standIn);
    }
    return named;
}

QFont fontFor(const FontSpec& spec, double scale)
{
    QFont font(familyFor(spec.face));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pixels * scale))));
    font.setBold(spec.bold);
    return font;
}
