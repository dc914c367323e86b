#include "whole_character_limit.h"

#include "core/whole_characters.h"

#include <QStringView>

#include <algorithm>

QValidator::State WholeCharacterLimit::validate(QString& input, int& pos) const
{
    const int excess = static_cast<int>(input.size()) - limit_;
    if (excess <= 0)
        return Acceptable;
    // The cursor stands right after what the edit inserted: cut the overflow there.
    const int end = std::clamp(pos, excess, static_cast<int>(input.size()));
    // A pair whose second half was cut loses its first half too.
    const QStringView before = QStringView(input).first(end);
    const int cut = static_cast<int>(tolmi::wholeCharactersWithin(
        std::u16string_view(before.utf16(), static_cast<std::size_t>(before.size())), end - excess));
    input.remove(cut, end - cut);
    pos = cut;
    return Acceptable;
}
