// One click on the throw button, two ways:
// - ShownWindowClickVsFloor: the game's window shown; a mouse press and release on the throw
//   button, timed until the window's changed regions are painted, in turn with the same on a
//   plain Qt Widgets window of the same shape (the floor).
// - Button1ClickHandlerOnly: the handler called directly on a window that is never shown, so
//   nothing is painted: the texts read, converted and written, and the throw.

#include "floor_window.h"

#include "core/random_source.h"
#include "platform/dialogs/input_box.h"
#include "platform/system_random.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Counts the paint events of every widget in the application, and the pixels they cover.
class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0;
    std::int64_t pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += std::int64_t{rect.width()} * rect.height();
        }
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

// One window whose button is clicked: how to top it up when the game has run low.
struct ClickTarget {
    QWidget* window;
    QWidget* button;
    std::function<bool()> needsTopUp;
    std::function<void()> topUp;
};

// `clicks` clicks on the target's button through the window system's path (a press and a
// release on its window), each timed until the changed regions are painted; top-ups run
// between clicks, untimed. Returns the seconds of the clicks alone.
double clickBatch(const ClickTarget& target, int clicks, PaintCounter& counter, std::int64_t& unpainted)
{
    QWindow* handle = target.window->windowHandle();
    const QPoint at = target.button->mapTo(target.window, target.button->rect().center());
    std::chrono::steady_clock::duration spent{};
    for (int i = 0; i < clicks; ++i) {
        const int before = counter.paints;
        const auto started = std::chrono::steady_clock::now();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        paintPending();
        spent += std::chrono::steady_clock::now() - started;
        if (counter.paints == before)
            ++unpainted;
        if (target.needsTopUp()) {
            target.topUp();
            paintPending();
        }
    }
    return std::chrono::duration<double>(spent).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The game's window and the floor window shown side by side and clicked in turn, a batch on
// each per iteration (which one goes first alternates), so a busy moment of the machine lands
// on both. The time is that of a batch of the game's clicks; the counters hold one click on
// each window, the median of the batch ratios (game over floor) and what a click paints.
void clickPairs(benchmark::State& state, const ClickTarget& game, const ClickTarget& floor)
{
    constexpr int kClicksPerBatch = 16;
    floor.window->move(0, 0); // clear of the game's window, so each is painted whole
    if (!showAndWait(*game.window) || !showAndWait(*floor.window)) {
        state.SkipWithError("a window was never exposed");
        return;
    }
    PaintCounter counter;
    std::vector<double> ratios;
    double gameSeconds = 0;
    double floorSeconds = 0;
    std::int64_t gamePaints = 0;
    std::int64_t gamePixels = 0;
    std::int64_t unpainted = 0;
    const auto gameBatch = [&] {
        const int paints = counter.paints;
        const std::int64_t pixels = counter.pixels;
        const double seconds = clickBatch(game, kClicksPerBatch, counter, unpainted);
        gamePaints += counter.paints - paints;
        gamePixels += counter.pixels - pixels;
        return seconds;
    };
    for (auto _ : state) {
        const bool gameFirst = ratios.size() % 2 == 0;
        double gameTime = gameFirst ? gameBatch() : 0;
        const double floorTime = clickBatch(floor, kClicksPerBatch, counter, unpainted);
        if (!gameFirst)
            gameTime = gameBatch();
        ratios.push_back(gameTime / floorTime);
        gameSeconds += gameTime;
        floorSeconds += floorTime;
        state.SetIterationTime(gameTime); // the batch of the game's clicks
    }
    const double clicks = static_cast<double>(ratios.size()) * kClicksPerBatch;
    state.counters["game_us"] = gameSeconds / clicks * 1e6;
    state.counters["floor_us"] = floorSeconds / clicks * 1e6;
    state.counters["ratio"] = median(ratios);
    state.counters["paints_per_click"] = static_cast<double>(gamePaints) / clicks;
    state.counters["pixels_per_click"] = static_cast<double>(gamePixels) / clicks;
    if (unpainted > 0)
        state.SkipWithError("a click painted nothing");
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

void ShownWindowClickVsFloor(benchmark::State& state)
{
    TApplication application("/x/tolmi");
    openGame();
    FloorWindow floorWindow;
    const ClickTarget game{chis, chis->Button1, gameNeedsCoins, topUpGame};
    const ClickTarget floor{&floorWindow, floorWindow.throwButton(), [] { return false; }, [] {}};
    clickPairs(state, game, floor);
    chis = nullptr;
}
BENCHMARK(ShownWindowClickVsFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
