// Pasting into the pay-table memos: text pastes as usual; a clipboard that holds nothing (no
// program owns it) pastes nothing, by every road, instead of crashing inside Qt.

#include "platform/paste_guard.h"
#include "platform/tmemo.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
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

} // namespace

Q_DECLARE_METATYPE(MakeField)

class MemoPasteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingToPastePastesNothing_data();
    void nothingToPastePastesNothing();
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

QTEST_MAIN(MemoPasteTest)
#include "tst_memo_paste.moc"
