// A big paste into the pay table: MemoPasteVsPlain/<megabytes> pastes that much text (lines of
// three digits, as a doubled pay table grows) through the clipboard at the end of the game's shown
// Memo1, until the events it posted are handled, and the same into a plain QTextEdit of the memo's
// font, size and wrap (the floor), shown beside it. The memo keeps what fits in its limit
// (TMemo::kMostUnits, 2^18 UTF-16 units: every size here is cut), so the floor is given the text
// the memo keeps and ends with the same text; the memo's figure includes reading and cutting the
// whole clipboard. Each size is one pair, with the game first for 1 and 4 MB and the floor first
// for 2 and 8 MB, whatever repetitions the command line asks for (a few seconds in all).

#include "core/random_source.h"
#include "platform/controls/tmemo.h"
#include "platform/dialogs/input_box.h"
#include "platform/system_random.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

QString payRows(qsizetype bytes)
{
    const QString rows = QStringLiteral("111\n222\n333\n444\n555\n666\n777\n888\n");
    QString text;
    text.reserve(bytes + rows.size());
    while (text.size() < bytes)
        text += rows;
    text.truncate(bytes);
    return text;
}

// Seconds from the paste to the handled events; false when the field did not end with `expected`
// units.
template <class Field>
bool timedPaste(Field& field, qsizetype expected, double& seconds)
{
    QWidget* window = field.window();
    window->show();
    if (!QTest::qWaitForWindowExposed(window, 10'000))
        return false;
    QCoreApplication::sendPostedEvents();
    field.setFocus();
    field.moveCursor(QTextCursor::End);
    const auto started = std::chrono::steady_clock::now();
    field.paste();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return field.toPlainText().size() == expected;
}

// A plain QTextEdit as the memo is set up where Qt lets it be: same font, size, wrap, frame.
std::unique_ptr<QTextEdit> plainLike(const TMemo& memo)
{
    auto field = std::make_unique<QTextEdit>();
    field->setFont(memo.font());
    field->setFixedSize(memo.size());
    field->setFrameShape(QFrame::NoFrame);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setLineWrapMode(QTextEdit::WidgetWidth);
    field->setWordWrapMode(QTextOption::WordWrap);
    field->setAcceptRichText(false);
    field->setPlainText(memo.toPlainText());
    field->move(0, 0);
    return field;
}

void MemoPasteVsPlain(benchmark::State& state)
{
    const QString text = payRows(state.range(0) * 1024 * 1024);
    std::vector<double> ratios;
    double gameSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        TApplication application("/x/tolmi");
        ResetGameState();
        SetRandomSource(std::make_unique<tolmi::MersenneSource>(20240611u));
        SetInputBoxAnswer([](auto&&...) { return QStringLiteral("250"); });
        Application->CreateForm(chis);
        SetInputBoxAnswer({});
        const auto floor = plainLike(*chis->Memo1);
        const qsizetype before = chis->Memo1->toPlainText().size();
        const QString kept = text.left(std::max<qsizetype>(0, chis->Memo1->MaxLength() - before));
        const qsizetype expected = before + kept.size();
        const bool gameFirst = (state.range(0) == 1 || state.range(0) == 4) == (ratios.size() % 2 == 0);
        double gameTime = 0;
        double floorTime = 0;
        bool whole = true;
        const auto game = [&] {
            QGuiApplication::clipboard()->setText(text);
            return timedPaste(*chis->Memo1, expected, gameTime);
        };
        if (gameFirst)
            whole = game();
        QGuiApplication::clipboard()->setText(kept);
        whole = timedPaste(*floor, expected, floorTime) && whole;
        if (!gameFirst)
            whole = game() && whole;
        chis = nullptr;
        if (!whole) {
            state.SkipWithError("a paste did not end with the text the memo keeps");
            return;
        }
        ratios.push_back(gameTime / floorTime);
        gameSeconds += gameTime;
        floorSeconds += floorTime;
        state.SetIterationTime(gameTime);
    }
    std::sort(ratios.begin(), ratios.end());
    const double runs = static_cast<double>(ratios.size());
    state.counters["game_s"] = gameSeconds / runs;
    state.counters["floor_s"] = floorSeconds / runs;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(MemoPasteVsPlain)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
