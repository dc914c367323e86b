// One click on the throw button, three ways:
// - ShownWindowClick: the game's window shown; a mouse press and release on the throw button,
//   timed until the window's changed regions are painted.
// - FloorWindowClick: the same on a plain Qt Widgets window of the same shape (the floor).
// - Button1ClickHandlerOnly: the handler called directly on a window that is never shown, so
//   nothing is painted: the texts read, converted and written, and the throw.

#include "floor_window.h"

#include "core/random_source.h"
#include "platform/input_box.h"
#include "platform/system_random.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// Counts the paint events of every widget in the application.
class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Everything a click leaves to do: the posted update requests, which paint the changed regions
// and hand them to the window system.
void paintPending() { QCoreApplication::sendPostedEvents(); }

bool showAndWait(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10'000))
        return false;
    paintPending();
    return true;
}

// Clicks `button` through the window system's path (press and release on its window) until the
// state says to top up, which runs untimed. Fails the benchmark when a click paints nothing.
void clickShown(benchmark::State& state, QWidget& window, QWidget& button, const std::function<bool()>& needsTopUp,
                const std::function<void()>& topUp)
{
    if (!showAndWait(window)) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    QWindow* handle = window.windowHandle();
    const QPoint at = button.mapTo(&window, button.rect().center());
    PaintCounter counter;
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        const int before = counter.paints;
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        paintPending();
        if (counter.paints == before)
            ++unpainted;
        if (needsTopUp()) {
            state.PauseTiming();
            topUp();
            paintPending();
            state.ResumeTiming();
        }
    }
    state.counters["paints_per_click"] = static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    if (unpainted == state.iterations())
        state.SkipWithError("no click painted anything");
}

// The game's window with 50 coins and Spread 50, as after a stake of 250.
void openGame()
{
    ResetGameState();
    SetRandomSource(std::make_unique<tolmi::MersenneSource>(20240611u));
    SetInputBoxAnswer([](auto&&...) { return QStringLiteral("250"); });
    Application->CreateForm(chis);
    SetInputBoxAnswer({});
}

// Topping the coins up costs a few text writes, so it runs outside the timing; it is needed
// only every hundred throws or so, which keeps the pauses' own cost negligible.
bool gameNeedsCoins() { return Game().Coins < 2; }
void topUpGame()
{
    chis->Edit3->SetText(QStringLiteral("50"));
    chis->Edit2->SetText(QStringLiteral("0"));
    chis->Button1->SetEnabled(true);
}

void ShownWindowClick(benchmark::State& state)
{
    TApplication application("/x/tolmi");
    openGame();
    clickShown(state, *chis, *chis->Button1, gameNeedsCoins, topUpGame);
    chis = nullptr;
}
BENCHMARK(ShownWindowClick)->Unit(benchmark::kMicrosecond);

void FloorWindowClick(benchmark::State& state)
{
    useFloorLook();
    FloorWindow window;
    clickShown(
        state, window, *window.throwButton(), [] { return false; }, [] {});
}
BENCHMARK(FloorWindowClick)->Unit(benchmark::kMicrosecond);

void Button1ClickHandlerOnly(benchmark::State& state)
{
    TApplication application("/x/tolmi");
    openGame();
    for (auto _ : state) {
        chis->Button1Click(chis);
        if (gameNeedsCoins()) {
            state.PauseTiming();
            topUpGame();
            state.ResumeTiming();
        }
    }
    chis = nullptr;
}
BENCHMARK(Button1ClickHandlerOnly)->Unit(benchmark::kMicrosecond);

} // namespace
