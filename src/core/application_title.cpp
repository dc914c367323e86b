#include "application_title.h"

namespace tolmi {

namespace {

// The length of the UTF-8 sequence at the start of `text`: its lead byte's count, as far as
// continuation bytes follow it. A stray byte stands alone.
std::size_t firstCharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < wanted && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

} // namespace

std::string applicationTitle(std::string_view executablePath, const LowerCase& lowerCase, std::string_view separators)
{
    std::string_view name = executablePath;
    if (const auto separator = name.find_last_of(separators); separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};

    const std::size_t first = firstCharacterLength(name);
    if (first == name.size())
        return std::string(name);
    return std::string(name.substr(0, first)) + lowerCase(name.substr(first));
}

} // namespace tolmi
