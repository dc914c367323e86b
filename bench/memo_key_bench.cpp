// Keys typed at the top of the pay table: MemoKeysVsPlain/<fill> fills the game's shown Memo1
// with pay rows (lines of three digits) to none, half and all but 1000 units of its limit, then
// types at the start of its text a character ("7"), a Backspace (which takes it away again) and an
// Enter, each timed until the window's changed regions are painted; an untimed Backspace then takes
// the line break away, so every round starts from the same text. The floor is the same on a plain
// QPlainTextEdit (Qt's plain-text editor) of the memo's font, size, wrap and text, shown beside it,
// with Qt's own line spacing. Batches of rounds alternate between the two, which one goes first
// changing from batch to batch; each key's ratio is the median of the batch ratios.

#include "pay_rows.h"

#include "core/random_source.h"
#include "platform/controls/tmemo.h"
#include "platform/dialogs/input_box.h"
#include "platform/system_random.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr std::array kKeys{Qt::Key_7, Qt::Key_Backspace, Qt::Key_Return};
constexpr std::array kKeyNames{"char", "backspace", "enter"};
using KeyTimes = std::array<double, kKeys.size()>;

// Counts the paint events a widget gets.
class Paints : public QObject {
public:
    explicit Paints(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// One field and what tells that a key was painted.
struct Target {
    QPlainTextEdit* field;
    Paints* paints;
};

// `rounds` rounds of the three keys at the start of the field's text, each key timed from its
// press to its painted result; adds the seconds to `spent`. False when a key painted nothing or
// the text did not come back.
bool keyBatch(const Target& target, int rounds, KeyTimes& spent)
{
    QPlainTextEdit& field = *target.field;
    const qsizetype length = field.document()->characterCount();
    bool painted = true;
    for (int round = 0; round < rounds; ++round) {
        field.moveCursor(QTextCursor::Start);
        for (std::size_t key = 0; key < kKeys.size(); ++key) {
            const int before = target.paints->count;
            const auto started = std::chrono::steady_clock::now();
            QTest::keyClick(&field, kKeys[key]);
            QCoreApplication::sendPostedEvents();
            spent[key] += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            painted = painted && target.paints->count > before;
        }
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
    }
    return painted && field.document()->characterCount() == length;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void MemoKeysVsPlain(benchmark::State& state)
{
    constexpr int kRoundsPerBatch = 8;
    TApplication application("/x/tolmi");
    ResetGameState();
    SetRandomSource(std::make_unique<tolmi::MersenneSource>(20240611u));
    SetInputBoxAnswer([](auto&&...) { return QStringLiteral("250"); });
    Application->CreateForm(chis);
    SetInputBoxAnswer({});
    TMemo& memo = *chis->Memo1;
    const qsizetype units = state.range(0) == 0   ? 0
                            : state.range(0) == 1 ? memo.MaxLength() / 2
                                                  : memo.MaxLength() - 1000;
    const QString text = payRows(units);
    memo.SetLines({text});

    QPlainTextEdit floor;
    floor.setFont(memo.font());
    floor.setFixedSize(memo.size());
    floor.setFrameShape(QFrame::NoFrame);
    floor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    floor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    floor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    floor.setWordWrapMode(QTextOption::WordWrap);
    floor.document()->setDocumentMargin(0);
    floor.setPlainText(text);
    floor.move(0, 0);

    chis->show();
    floor.show();
    if (!QTest::qWaitForWindowExposed(chis, 10'000) || !QTest::qWaitForWindowExposed(&floor, 10'000)) {
        state.SkipWithError("a window was never exposed");
        chis = nullptr;
        return;
    }
    QCoreApplication::sendPostedEvents();
    memo.setFocus();
    floor.setFocus();
    Paints gamePaints(memo.viewport());
    Paints floorPaints(floor.viewport());
    const Target game{&memo, &gamePaints};
    const Target plain{&floor, &floorPaints};

    std::array<std::vector<double>, kKeys.size()> ratios;
    KeyTimes gameSpent{};
    KeyTimes floorSpent{};
    bool whole = true;
    int batches = 0;
    for (auto _ : state) {
        KeyTimes gameTimes{};
        KeyTimes floorTimes{};
        const bool gameFirst = batches % 2 == 0;
        if (gameFirst)
            whole = keyBatch(game, kRoundsPerBatch, gameTimes) && whole;
        whole = keyBatch(plain, kRoundsPerBatch, floorTimes) && whole;
        if (!gameFirst)
            whole = keyBatch(game, kRoundsPerBatch, gameTimes) && whole;
        double batchSeconds = 0;
        for (std::size_t key = 0; key < kKeys.size(); ++key) {
            ratios[key].push_back(gameTimes[key] / floorTimes[key]);
            gameSpent[key] += gameTimes[key];
            floorSpent[key] += floorTimes[key];
            batchSeconds += gameTimes[key];
        }
        state.SetIterationTime(batchSeconds);
        ++batches;
    }
    chis = nullptr;
    if (!whole) {
        state.SkipWithError("a key painted nothing, or the text did not come back");
        return;
    }
    const double keys = static_cast<double>(batches) * kRoundsPerBatch;
    for (std::size_t key = 0; key < kKeys.size(); ++key) {
        const std::string name = kKeyNames[key];
        state.counters[name + "_game_us"] = gameSpent[key] / keys * 1e6;
        state.counters[name + "_floor_us"] = floorSpent[key] / keys * 1e6;
        state.counters[name + "_ratio"] = median(ratios[key]);
    }
}
// 0: empty, 1: half full, 2: 1000 units below the limit.
BENCHMARK(MemoKeysVsPlain)->DenseRange(0, 2)->Iterations(24)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
