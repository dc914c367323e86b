// Pasting into the pay-table memos: text pastes as usual; a clipboard that holds nothing (no
// program owns it) pastes nothing, by every road, instead of crashing inside Qt; what the player
// brings in stops at the memo's limit, cut at a whole character, and the memo stays usable there;
// megabytes of pay rows arrive up to the limit, and every line stays where it advances to. (How
// long such a paste takes is a benchmark: bench/paste_bench.cpp.)

#include "game_window.h"

#include "platform/controls/paste_guard.h"
#include "platform/controls/tmemo.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// What the window system hands over when nobody owns the clipboard: data with no format at all.
void clipboardOwnedByNobody() { QApplication::clipboard()->setMimeData(new QMimeData); }

// Both of Qt's multi-line text classes, so that the guard holds whichever the memo derives from.
struct Field {
    std::function<QString()> text;
    std::function<void()> paste;
    QWidget* widget;
};

using MakeField = std::function<Field(QWidget&)>;

// The ways a player brings text into the memo.
enum class Road { Paste, Drop, Keys, InputMethod };

// Where the memo shows line `number` (a block): the top of a caret there, in the memo's viewport.
int lineTop(const TMemo& memo, int number)
{
    return memo.cursorRect(QTextCursor(memo.document()->findBlockByNumber(number))).top();
}

QString payRows(qsizetype units, const QString& rows)
{
    QString text;
    while (text.size() < units)
        text += rows;
    return text;
}

// Gives the memo a font whose lines are ten times the pay table's, so that its limit is a tenth
// of the pay table's (and the rows are quick), shows its window and fills it by the program to
// `room` units below the limit, with lines of one long word: an edit lays out one short line
// again, not the whole text. Returns the text filled in.
QString fillTallMemo(QWidget& window, TMemo& memo, int room)
{
    memo.setGeometry(0, 0, 410, 1850);
    QFont font = memo.font();
    font.setPixelSize(250);
    memo.setFont(font);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the memo's window was never exposed");
    const QString line = QString(39, u'x') + u'\n';
    const QString filled = line.repeated(memo.MaxLength() / line.size() + 1).left(memo.MaxLength() - room);
    memo.SetLines({filled});
    return filled;
}

} // namespace

Q_DECLARE_METATYPE(MakeField)
Q_DECLARE_METATYPE(Road)

class MemoPasteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingToPastePastesNothing_data();
    void nothingToPastePastesNothing();
    void editsStopAtTheLimit_data();
    void editsStopAtTheLimit();
    void aMoveDropThatIsCutIsACopy_data();
    void aMoveDropThatIsCutIsACopy();
    void doublingTheTextEndsAtTheLimit();
    void megabytesAreCutAtTheLimitAndKeepTheLook();
};

void MemoPasteTest::nothingToPastePastesNothing_data()
{
    QTest::addColumn<MakeField>("make");
    // clang-format off
    QTest::newRow("TMemo") << MakeField([](QWidget& window) {
        // clang-format on
        auto* memo = new TMemo(&window);
        memo->SetLines({QStringLiteral("111"), QStringLiteral("222")});
        return Field{[memo] { return memo->toPlainText(); }, [memo] { memo->paste(); }, memo};
    });
    // clang-format off
    QTest::newRow("guarded QTextEdit") << MakeField([](QWidget& window) {
        // clang-format on
        auto* edit = new PasteGuarded<QTextEdit>(&window);
        edit->setPlainText(QStringLiteral("111\n222"));
        return Field{[edit] { return edit->toPlainText(); }, [edit] { edit->paste(); }, edit};
    });
}

void MemoPasteTest::nothingToPastePastesNothing()
{
    QFETCH(MakeField, make);
    QWidget window;
    const Field field = make(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field.widget->setFocus();
    const QString before = field.text();

    // Each road: the two paste keys, Ctrl+Shift+Insert and the context menu's Paste.
    const std::function<void()> roads[] = {
        [&] { QTest::keyClick(field.widget, Qt::Key_V, Qt::ControlModifier); },
        [&] { QTest::keyClick(field.widget, Qt::Key_Insert, Qt::ShiftModifier); },
        [&] { QTest::keyClick(field.widget, Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier); },
        field.paste,
    };
    for (const auto& road : roads) {
        clipboardOwnedByNobody();
        road();
        QCOMPARE(field.text(), before);
    }

    // A clipboard with text still pastes it.
    QApplication::clipboard()->setText(QStringLiteral("7"));
    QTest::keyClick(field.widget, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(field.widget, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text(), before + QStringLiteral("7"));
}

void MemoPasteTest::editsStopAtTheLimit_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<int>("room");     // units free before the edit
    QTest::addColumn<int>("selected"); // units selected at the text's start, replaced by the edit
    QTest::addColumn<QString>("brought");
    QTest::addColumn<QString>("kept");
    const QString pair = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("paste that fits exactly") << Road::Paste << 3 << 0 << "123" << "123";
    QTest::newRow("paste one over") << Road::Paste << 3 << 0 << "1234" << "123";
    QTest::newRow("paste of a pair that does not fit whole") << Road::Paste << 3 << 0 << "12" + pair << "12";
    QTest::newRow("paste of a pair that fits") << Road::Paste << 4 << 0 << "12" + pair << "12" + pair;
    QTest::newRow("paste at the limit") << Road::Paste << 0 << 0 << "1" << "";
    QTest::newRow("paste of a pair one unit short") << Road::Paste << 1 << 0 << pair << "";
    QTest::newRow("paste over a selection, same length") << Road::Paste << 0 << 3 << "999" << "999";
    QTest::newRow("paste over a selection, one longer") << Road::Paste << 0 << 3 << "9999" << "999";
    QTest::newRow("drop one over, at the text's start") << Road::Drop << 3 << 0 << "1234" << "123";
    QTest::newRow("key with room") << Road::Keys << 1 << 0 << "7" << "7";
    QTest::newRow("key at the limit") << Road::Keys << 0 << 0 << "7" << "";
    QTest::newRow("Enter with room") << Road::Keys << 1 << 0 << "\n" << "\n";
    QTest::newRow("Enter at the limit") << Road::Keys << 0 << 0 << "\n" << "";
    QTest::newRow("key over a selection at the limit") << Road::Keys << 0 << 1 << "7" << "7";
    QTest::newRow("input method, one over") << Road::InputMethod << 2 << 0 << "123" << "12";
    QTest::newRow("input method, a pair that does not fit whole") << Road::InputMethod << 1 << 0 << pair << "";
}

// A memo filled by the program to a few units below its limit, then the player's edit: at the
// start of the text over a selection, else at its end.
void MemoPasteTest::editsStopAtTheLimit()
{
    QFETCH(Road, road);
    QFETCH(int, room);
    QFETCH(int, selected);
    QFETCH(QString, brought);
    QFETCH(QString, kept);
    QWidget window;
    auto* memo = new TMemo(&window);
    const QString filled = fillTallMemo(window, *memo, room);
    QCOMPARE(memo->toPlainText(), filled);
    const int lineHeight = QFontMetrics(memo->font()).height();
    QVERIFY(lineHeight >= 250);
    QCOMPARE(memo->MaxLength(), TMemo::kMostHeight / lineHeight);
    memo->setFocus();
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(selected > 0 ? 0 : static_cast<int>(filled.size()));
    cursor.setPosition(selected, selected > 0 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    if (selected > 0)
        memo->setTextCursor(cursor);
    else
        memo->moveCursor(QTextCursor::End);

    switch (road) {
    case Road::Paste:
        QApplication::clipboard()->setText(brought);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        break;
    case Road::Drop: {
        // Onto the text's first line, shown at the top.
        memo->moveCursor(QTextCursor::Start);
        QMimeData data;
        data.setText(brought);
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QDragMoveEvent move(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
        break;
    }
    case Road::Keys:
        if (brought == QStringLiteral("\n"))
            QTest::keyClick(memo, Qt::Key_Return);
        else
            QTest::keyClicks(memo, brought);
        break;
    case Road::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(brought);
        QApplication::sendEvent(memo, &commit);
        break;
    }
    }
    const QString expected = selected > 0 || road == Road::Drop ? kept + filled.mid(selected) : filled + kept;
    QCOMPARE(memo->toPlainText().size(), expected.size());
    QVERIFY(memo->toPlainText() == expected);
    QVERIFY(memo->toPlainText().size() <= memo->MaxLength());
}

void MemoPasteTest::aMoveDropThatIsCutIsACopy_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("brought");
    QTest::addColumn<Qt::DropAction>("reported");
    QTest::newRow("a move that fits stays a move") << 4 << "1234" << Qt::MoveAction;
    QTest::newRow("a move one over is a copy") << 3 << "1234" << Qt::CopyAction;
    QTest::newRow("a move at the limit is a copy") << 0 << "1" << Qt::CopyAction;
}

// Text moved by drag from another memo or program: the source takes the text away when the drop
// reports a move. A drop cut at the limit reports a copy, so the part the memo did not take stays
// in the source (the real drag between the memos is played in e2e.paste).
void MemoPasteTest::aMoveDropThatIsCutIsACopy()
{
    QFETCH(int, room);
    QFETCH(QString, brought);
    QFETCH(Qt::DropAction, reported);
    QWidget window;
    auto* memo = new TMemo(&window);
    const QString filled = fillTallMemo(window, *memo, room);

    QMimeData data;
    data.setText(brought);
    // What a memo's drag offers; Shift asks for the move (with no current drag Qt would propose
    // a copy).
    const Qt::DropActions moves = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(1, 1), moves, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(memo->viewport(), &enter);
    QDragMoveEvent move(QPoint(1, 1), moves, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(memo->viewport(), &move);
    QDropEvent drop(QPointF(1, 1), moves, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(drop.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(memo->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), reported);
    QCOMPARE(memo->toPlainText().size(), std::min<qsizetype>(memo->MaxLength(), filled.size() + brought.size()));
}

// Ctrl+A, Ctrl+C, Ctrl+End, Ctrl+V doubles the memo's text each round; round 16 used to freeze the
// game. Now the text doubles until the limit cuts it (round 14), stays there, and the memo still
// edits.
void MemoPasteTest::doublingTheTextEndsAtTheLimit()
{
    GameWindow game(QStringLiteral("100"));
    TMemo* memo = game.window().Memo1;
    memo->setFocus();
    const qsizetype limit = memo->MaxLength();
    qsizetype length = memo->toPlainText().size();
    int rounds = 0;
    for (; rounds < 40; ++rounds) {
        const QString before = memo->toPlainText();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const QString after = memo->toPlainText();
        QCOMPARE(after.size(), std::min(2 * before.size(), limit));
        QVERIFY(after == (before + before).left(after.size()));
        if (after.size() == before.size())
            break;
        length = after.size();
    }
    QCOMPARE(length, limit);
    QCOMPARE(rounds, 14);

    // At the limit a key changes nothing; one unit taken away makes room for one key again.
    QTest::keyClick(memo, Qt::Key_7);
    QCOMPARE(memo->toPlainText().size(), limit);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_7);
    const QString text = memo->toPlainText();
    QCOMPARE(text.size(), limit);
    QCOMPARE(text.back(), u'7');
}

// 1.5 MB of pay rows of one digit, cut at the limit: 131,000 lines.
void MemoPasteTest::megabytesAreCutAtTheLimitAndKeepTheLook()
{
    GameWindow game(QStringLiteral("100"));
    TMemo* memo = game.window().Memo1;
    const QSize size = memo->size();
    const QString text = payRows(1'536 * 1'024, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n"));
    const QString before = memo->toPlainText();
    QApplication::clipboard()->setText(text);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();

    const QString kept = text.left(memo->MaxLength() - before.size());
    QCOMPARE(memo->toPlainText().size(), TMemo::kMostUnits);
    QVERIFY(memo->toPlainText() == before + kept);
    QCOMPARE(memo->size(), size);
    const int blocks = memo->document()->blockCount();
    QCOMPARE(blocks, 8 + static_cast<int>(kept.count(u'\n')));
    // Seven whole rows and the top of the eighth, as before; wherever the caret goes, its line is
    // shown whole and every line one font height below the one before.
    const int height = QFontMetrics(memo->font()).height();
    QVERIFY(7 * height <= memo->height() && memo->height() < 8 * height);
    for (const int number : {0, 7, 8, 9, 10'000, 99'999, 100'000, 100'001, blocks - 1}) {
        memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(number)));
        memo->ensureCursorVisible();
        const int top = lineTop(*memo, number);
        QVERIFY2(top >= 0 && top + height <= memo->height(), qPrintable(QString::number(number)));
        if (number > 0)
            QCOMPARE(top - lineTop(*memo, number - 1), height);
        if (number + 1 < blocks)
            QCOMPARE(lineTop(*memo, number + 1) - top, height);
    }
}

QTEST_MAIN(MemoPasteTest)
#include "tst_memo_paste.moc"
