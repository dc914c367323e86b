// libFuzzer entry: every input, taken as UTF-16 units put into the prompt's field, must come
// through the field, the conversion and the failure message as the rules say.

#include "qt_road_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto disagreement = findQtRoadDisagreement(unitsFromBytes(data, size))) {
        std::fprintf(stderr, "Qt road disagreement: %s\n", disagreement->c_str());
        std::abort(); // libFuzzer keeps the input as a crash artifact
    }
    return 0;
}
