// The font set-up of the window as start-up does it: the window font and every control's own
// font resolved from the description, stand-in faces and their sizes included.

#include "platform/font_substitutes.h"
#include "window/Unit1_form.h"

#include <benchmark/benchmark.h>

namespace {

void DescriptionFonts(benchmark::State& state)
{
    const FormDescription& form = chisDescription();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FontFor(*form.font));
        for (const ControlDescription& control : form.controls) {
            if (control.font != nullptr)
                benchmark::DoNotOptimize(FontFor(*control.font));
        }
    }
}
BENCHMARK(DescriptionFonts)->Unit(benchmark::kMicrosecond);

} // namespace
