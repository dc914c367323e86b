#include "font_substitutes.h"

#include <QFontDatabase>

#include <cmath>

QString familyFor(std::string_view face)
{
    const QString named = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    if (QFontDatabase::hasFamily(named))
        return named;
    for (const FontSubstitute& substitute : kFontSubstitutes) {
        if (substitute.named == face)
            return QString::fromUtf8(substitute.standIn.data(), static_cast<qsizetype>(substitute.standIn.size()));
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
