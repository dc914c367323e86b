// The font set-up of the window as start-up does it: the window font and every control's own
// font resolved from the description, stand-in faces and their sizes included.

#include "platform/font_substitutes.h"
#include "window/Unit1_form.h"

#include <benchmark/benchmark.h>

namespace {

void DescriptionFonts(benchmark::State& state)
{
    const FormSpec& form = chisDescription();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fontFor(*form.font));
        for (const ControlSpec& control : form.controls) {
            if (control.font != nullptr)
                benchmark::DoNotOptimize(fontFor(*control.font));
        }
    }
}
BENCHMARK(DescriptionFonts)->Unit(benchmark::kMicrosecond);

} // namespace
