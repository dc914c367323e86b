#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolmi {

// The most a stake prompt's field holds: 255 UTF-16 units, as the platform's input box has it.
inline constexpr std::size_t kPromptMostUnits = 255;

// The longest start of valid UTF-8 `text` that the prompt's field holds whole: a character
// outside the Basic Multilingual Plane takes two units, and one that does not fit whole is left
// out whole, as the field leaves out what a paste brings in beyond its limit.
inline std::string withinPromptLimit(std::string_view text)
{
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t cost = bytes == 4 ? 2 : 1;
        if (units + cost > kPromptMostUnits)
            break;
        units += cost;
        at += bytes;
    }
    return std::string(text.substr(0, at));
}

} // namespace tolmi
