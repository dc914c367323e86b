// Big pastes into the pay table, until the events they posted are handled, each beside the same
// paste into a plain QPlainTextEdit (Qt's plain-text editor) of the memo's font, size and wrap
// (the floor), shown beside it. The text is lines of three digits, as a doubled pay table grows.
// The memo keeps what fits in its limit (TMemo::kMostUnits, 2^18 UTF-16 units), so the floor is
// given the text the memo keeps and ends with the same text; the memo's figure includes reading
// and cutting the whole clipboard.
// - MemoPasteVsPlain/<megabytes>: 1, 2, 4 and 8 MB (every size is cut) from the clipboard of this
//   process, at the end of the shown Memo1.
// - MemoPasteFromOtherProgram/<kilobytes>: 1 MB and the limit (256 KB) from the clipboard of
//   another program (xclip, started for each paste and ended after it): the X selection's
//   transfer, as a player's paste from another program goes.
// Each size is one pair, whatever repetitions the command line asks for (a few seconds in all);
// which one goes first changes from size to size.

#include "pay_rows.h"

#include "core/random_source.h"
#include "platform/controls/tmemo.h"
#include "platform/dialogs/input_box.h"
#include "platform/system_random.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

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

// A plain QPlainTextEdit as the memo is set up where Qt lets it be: same font, size, wrap, frame.
std::unique_ptr<QPlainTextEdit> plainLike(const TMemo& memo)
{
    auto field = std::make_unique<QPlainTextEdit>();
    field->setFont(memo.font());
    field->setFixedSize(memo.size());
    field->setFrameShape(QFrame::NoFrame);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    field->setWordWrapMode(QTextOption::WordWrap);
    field->document()->setDocumentMargin(0);
    field->setPlainText(memo.toPlainText());
    field->move(0, 0);
    return field;
}

// The game's window after a stake of 250, its memo's text and what a paste of `text` adds to it.
struct PasteGame {
    qsizetype expected;
    QString kept;
};

PasteGame openGame(const QString& text)
{
    ResetGameState();
    SetRandomSource(std::make_unique<tolmi::MersenneSource>(20240611u));
    SetInputBoxAnswer([](auto&&...) { return QStringLiteral("250"); });
    Application->CreateForm(chis);
    SetInputBoxAnswer({});
    const qsizetype before = chis->Memo1->toPlainText().size();
    const QString kept = text.left(std::max<qsizetype>(0, chis->Memo1->MaxLength() - before));
    return {before + kept.size(), kept};
}

// Another program owning the clipboard with `text`: xclip in the foreground, ended by the
// destructor. False when Qt did not see it offer text within ten seconds.
class OtherProgramClipboard {
public:
    bool offer(const QString& text)
    {
        process_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                 QStringLiteral("clipboard"), QStringLiteral("-i")});
        if (!process_.waitForStarted(10'000))
            return false;
        process_.write(text.toUtf8());
        process_.closeWriteChannel();
        // Taken once Qt, told of the new owner, finds text in its offer.
        return QTest::qWaitFor([] {
            const QClipboard* clipboard = QGuiApplication::clipboard();
            return !clipboard->ownsClipboard() && clipboard->mimeData() != nullptr && clipboard->mimeData()->hasText();
        }, 10'000);
    }
    ~OtherProgramClipboard()
    {
        process_.kill();
        process_.waitForFinished(10'000);
    }

private:
    QProcess process_;
};

// One paste pair per iteration: into the game's Memo1 and into the floor, each from its own
// source (`offer` puts the text on the clipboard; false when it could not).
template <class Offer>
void pastePairs(benchmark::State& state, const QString& text, bool gameFirstOnEven, Offer offer)
{
    std::vector<double> ratios;
    double gameSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        TApplication application("/x/tolmi");
        const PasteGame opened = openGame(text);
        const auto floor = plainLike(*chis->Memo1);
        const bool gameFirst = gameFirstOnEven == (ratios.size() % 2 == 0);
        double gameTime = 0;
        double floorTime = 0;
        bool whole = true;
        const auto game = [&] { return offer(text) && timedPaste(*chis->Memo1, opened.expected, gameTime); };
        if (gameFirst)
            whole = game();
        whole = offer(opened.kept) && timedPaste(*floor, opened.expected, floorTime) && whole;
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

void MemoPasteVsPlain(benchmark::State& state)
{
    const bool gameFirst = state.range(0) == 1 || state.range(0) == 4;
    pastePairs(state, payRows(state.range(0) * 1024 * 1024), gameFirst, [](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        return true;
    });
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

void MemoPasteFromOtherProgram(benchmark::State& state)
{
    std::unique_ptr<OtherProgramClipboard> owner;
    pastePairs(state, payRows(state.range(0) * 1024), state.range(0) == 1024, [&owner](const QString& text) {
        owner.reset();
        owner = std::make_unique<OtherProgramClipboard>();
        return owner->offer(text);
    });
}
BENCHMARK(MemoPasteFromOtherProgram)
    ->Arg(1024)
    ->Arg(TMemo::kMostUnits / 1024)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
