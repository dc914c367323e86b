#include "whole_character_limit.h"

#include <algorithm>

QValidator::State WholeCharacterLimit::validate(QString& input, int& pos) const
{
    const int excess = static_cast<int>(input.size()) - limit_;
    if (excess <= 0)
        return Acceptable;
    // The cursor stands right after what the edit inserted: cut the overflow there.
    const int end = std::clamp(pos, excess, static_cast<int>(input.size()));
    int cut = end - excess;
    // A pair whose second half was cut loses its first half too.
    if (cut > 0 && input[cut - 1].isHighSurrogate() && input[cut].isLowSurrogate())
        --cut;
    input.remove(cut, end - cut);
    pos = cut;
    return Acceptable;
}
