// Pasting into the pay-table memos: text pastes as usual; a clipboard that holds nothing (no
// program owns it) pastes nothing, by every road, instead of crashing inside Qt; megabytes of
// pay rows arrive whole, and every line stays where it advances to. (How long such a paste takes
// is a benchmark: bench/paste_bench.cpp.)

#include "game_window.h"

#include "platform/controls/paste_guard.h"
#include "platform/controls/tmemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVersionNumber>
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

} // namespace

Q_DECLARE_METATYPE(MakeField)

class MemoPasteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingToPastePastesNothing_data();
    void nothingToPastePastesNothing();
    void megabytesArriveWholeAndKeepTheLook();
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

// 1.5 MB of pay rows: about 9.8 million pixels of lines, past the height from which Qt's layout of
// a page with no bottom crawls (the paste then did not end).
void MemoPasteTest::megabytesArriveWholeAndKeepTheLook()
{
    GameWindow game(QStringLiteral("100"));
    TMemo* memo = game.window().Memo1;
    const QSize size = memo->size();
    const QString rows = QStringLiteral("111\n222\n333\n444\n555\n666\n777\n888\n");
    QString text;
    while (text.size() < 1'536 * 1'024)
        text += rows;
    const QString before = memo->toPlainText();
    QApplication::clipboard()->setText(text);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();

    QCOMPARE(memo->toPlainText().size(), before.size() + text.size());
    QVERIFY(memo->toPlainText() == before + text);
    QCOMPARE(memo->size(), size);
    // Seven whole rows and the top of the eighth, as before; every line one font height below the
    // one before; after the 100,000th, one line lower for each page of 100,000 lines.
    const int height = QFontMetrics(memo->font()).height();
    QVERIFY(7 * height <= memo->height() && memo->height() < 8 * height);
    QTextDocument* document = memo->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Qt 6.8 lays a long document out as it is shown; the size of the whole asks for all of it.
    layout->documentSize();
    const int blocks = document->blockCount();
    QCOMPARE(blocks, 8 + static_cast<int>(text.count(u'\n')));
    const auto top = [&](int number) { return layout->blockBoundingRect(document->findBlockByNumber(number)).top(); };
    if (QLibraryInfo::version() >= QVersionNumber(6, 5))
        QSKIP("Qt 6.8 gives the far lines of the pasted text no box yet; their places are checked on Qt 6.4");
    // The last row with text: the empty line after the text's last line break has no box on Qt 6.8.
    for (const int number : {0, 7, 8, 9, 10'000, 99'999, 100'000, 250'000, blocks - 2})
        QCOMPARE(top(number), static_cast<qreal>(number + number / 100'000) * height);
}

QTEST_MAIN(MemoPasteTest)
#include "tst_memo_paste.moc"
