// One click on the throw button of the offscreen window: the two field texts read and converted,
// the throw, and the four texts written back. The window is never shown, so nothing is painted.

#include "core/random_source.h"
#include "platform/input_box.h"
#include "platform/system_random.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void WindowClick(benchmark::State& state)
{
    ResetGameState();
    SetRandomSource(std::make_unique<tolmi::MersenneSource>(20240611u));
    SetInputBoxAnswer([](auto&&...) { return QStringLiteral("250"); }); // 50 coins, Spread 50
    TApplication application("/x/tolmi");
    Application->CreateForm(chis);

    std::int64_t refills = 0;
    for (auto _ : state) {
        chis->Button1Click(chis);
        // Topping the coins up costs a few text writes, so it runs outside the timing; it is
        // needed only every hundred throws or so, which keeps the pauses' own cost negligible.
        if (Game().Coins < 2) {
            state.PauseTiming();
            chis->Edit3->SetText(QStringLiteral("50"));
            chis->Edit2->SetText(QStringLiteral("0"));
            chis->Button1->SetEnabled(true);
            ++refills;
            state.ResumeTiming();
        }
    }
    state.counters["refills"] = static_cast<double>(refills);
    SetInputBoxAnswer({});
    chis = nullptr;
}
BENCHMARK(WindowClick)->Unit(benchmark::kMicrosecond);

} // namespace
