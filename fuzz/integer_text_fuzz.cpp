// libFuzzer entry: every input, taken as a text, must convert exactly as the rules say.

#include "integer_text_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto disagreement = findDisagreement(text)) {
        std::fprintf(stderr, "integer text disagreement: %s\n", disagreement->c_str());
        std::abort(); // libFuzzer keeps the input as a crash artifact
    }
    return 0;
}
