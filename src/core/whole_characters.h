#pragma once

#include <cstddef>
#include <string_view>

namespace tolmi {

// How many UTF-16 units of `text` its longest start of at most `most` units holds without
// splitting a character: a surrogate pair that does not fit whole is left out whole. A lone
// surrogate counts as a character of its own.
inline std::size_t wholeCharactersWithin(std::u16string_view text, std::size_t most)
{
    if (text.size() <= most)
        return text.size();
    const auto high = [](char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
    const auto low = [](char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
    if (most > 0 && high(text[most - 1]) && low(text[most]))
        return most - 1;
    return most;
}

} // namespace tolmi
