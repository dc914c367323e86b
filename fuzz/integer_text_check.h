#pragma once

#include <optional>
#include <string>
#include <string_view>

// Holds the game's integer text conversion against the plain reading of its rules for one text:
// the value or the failure, the failure's message, and the decimal text of an accepted value
// together with reading that text back. Returns a description of the first difference (the
// text, what the rules give and what the game gives), or nothing when they agree.
std::optional<std::string> findDisagreement(std::string_view text);
