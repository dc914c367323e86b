// The game's own frame and title bar (drawn on Wayland), forced on offscreen: every window keeps
// what it shows inside the frame and below the bar, and the bar's close button takes the window's
// close road.

#include "game_window.h"
#include "wait_bound.h"

#include "platform/desktop/title_bar.h"
#include "platform/dialogs/failure_box.h"
#include "platform/dialogs/input_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>
#include <string_view>

namespace {

// Gives each described control's geometry under its name, so that two windows, or one window in
// two states, can be compared control by control. The keys are views of the description's own
// text, not copies: the names must outlive the map, and in the first test the map is read after
// the window it came from is gone.
std::map<std::string_view, QRect> controlPlaces(const Tchis& window)
{
    std::map<std::string_view, QRect> places;
    for (const ControlDescription& control : window.Description().controls)
        places[control.name] = window.FindControl<QWidget>(control.name)->geometry();
    return places;
}

// Null where the window has no bar of its own, which the first test relies on. A bar that is only
// hidden is still found, so a caller can ask it for isVisible().
QWidget* barOf(const QWidget& window) { return window.findChild<QWidget*>(QStringLiteral("TitleBar")); }

QAbstractButton* closeButtonOf(const QWidget& window)
{
    return window.findChild<QAbstractButton*>(QStringLiteral("TitleBarClose"));
}

// The bar spans the window's inside above the client area, which nothing of the bar covers.
void checkBarAboveClientArea(const QWidget& window)
{
    // A check that fails here returns from this helper alone: the running test is marked failed,
    // but its next lines still run.
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    const QWidget* bar = barOf(window);
    QVERIFY(bar != nullptr);
    const QRect client = window.contentsRect();
    // bottom() is the last row inside a QRect, so the strict comparison lets the two touch without
    // overlapping: a bar 20 high at y 0 has bottom 19, and a client area from row 20 on passes.
    QVERIFY2(bar->geometry().bottom() < client.top(), "the bar reaches into the client area");
    QCOMPARE(bar->x(), client.left());
    QCOMPARE(bar->width(), client.width());
    QVERIFY(closeButtonOf(window) != nullptr);
}

} // namespace

// Tests of the frame the game draws itself. Each one calls ForceOwnFrame(true) before it builds
// the windows it expects framed, then looks up the bar's parts by object name, as children of the
// window.
class TitleBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function and each data row, failed ones too. The forced
    // frame is a setting outside any window, so without this it would carry over into the next
    // test, and the first one needs to start without it.
    void cleanup() { ForceOwnFrame(false); }
    void formKeepsItsClientAreaAndControlsBelowTheBar();
    void closeButtonEndsTheRunWithStatusZero();
    void promptIsWideEnoughForItsWholeCaption();
    void failureBoxClosesByTheBarAsByOk();
    void mainWindowHasTheClassicBoxesDialogsTheCloseBoxAlone();
    void altF4AndTheMenusCloseTakeTheCloseRoad_data();
    void altF4AndTheMenusCloseTakeTheCloseRoad();
    void altF4OnThePromptIsItsCancel();
    void theFrameComesAndGoesAroundTheSameClientArea();
};

void TitleBarTest::formKeepsItsClientAreaAndControlsBelowTheBar()
{
    // The control places with no frame of the game's own are the reference. The inner scope ends
    // that window before the frame is forced on and a second one is built.
    std::map<std::string_view, QRect> framedByTheSystem;
    {
        GameWindow game(QStringLiteral("100"));
        QVERIFY(barOf(game.window()) == nullptr);
        // The client area is read as contentsRect() in these tests, and here, with no frame inside
        // the window, it is the whole window.
        QCOMPARE(game.window().contentsRect(), game.window().rect());
        framedByTheSystem = controlPlaces(game.window());
    }
    ForceOwnFrame(true);
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    checkBarAboveClientArea(window);
    QCOMPARE(window.contentsRect().size(), QSize(305, 345));
    // A size asked by the window system gives way to the fitted one, the frame included.
    window.resize(window.size() + QSize(40, 30));
    QCOMPARE(window.contentsRect().size(), QSize(305, 345));
    // The whole layout has to move by the client area's corner and nothing else. If that corner
    // were at (4, 24), a control at (216, 312) in the bare window would be expected at (220, 336),
    // its size unchanged.
    const QPoint client = window.contentsRect().topLeft();
    for (const auto& [name, place] : controlPlaces(window))
        QVERIFY2(place == framedByTheSystem[name].translated(client), name.data());
    // The bar takes no part in the keyboard's way through the window.
    QCOMPARE(closeButtonOf(window)->focusPolicy(), Qt::NoFocus);
}

void TitleBarTest::closeButtonEndsTheRunWithStatusZero()
{
    ForceOwnFrame(true);
    GameWindow game(QStringLiteral("100"));
    // Run() blocks until the run ends, so the click is queued first and is delivered from inside
    // the event loop. The same order is used below for modal boxes.
    QTimer::singleShot(0, &game.window(), [&] { QTest::mouseClick(closeButtonOf(game.window()), Qt::LeftButton); });
    const WaitBound bound(WaitBound::exitTheRun);
    QCOMPARE(Application->Run(), 0);
    QVERIFY(Application->Terminated());
    QVERIFY(!game.window().isVisible());
}

void TitleBarTest::promptIsWideEnoughForItsWholeCaption()
{
    ForceOwnFrame(true);
    // Wider than the field: the caption, not the field, sets the width.
    const QString caption = QStringLiteral("Добро пожаловать! Добро пожаловать! Добро пожаловать!");
    TInputDialog dialog(caption, QStringLiteral("Введите вашу сумму в руб.(max 250)"), QStringLiteral("100"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    checkBarAboveClientArea(dialog);
    // Compared with the width the frame asks for this very caption, not with a fixed number, since
    // text width depends on the font. The message prints the width found.
    QVERIFY2(dialog.width() >= OwnFrameWidthFor(caption), qPrintable(QString::number(dialog.width())));
    QVERIFY(dialog.findChild<QLabel*>()->y() >= dialog.contentsRect().top());
}

void TitleBarTest::failureBoxClosesByTheBarAsByOk()
{
    ForceOwnFrame(true);
    // A failed QVERIFY inside the lambda leaves only the lambda. This flag, set after the checks
    // and read once the box is gone, shows that they were reached and passed through to the end.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<FailureBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        checkBarAboveClientArea(*box);
        // Direct children only: the bar's buttons lie deeper and rightly stand outside the client
        // area. The bar itself is left out for the same reason, and hidden children because their
        // geometry shows nowhere.
        for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != barOf(*box) && child->isVisible())
                QVERIFY2(box->contentsRect().contains(child->geometry()), qPrintable(child->objectName()));
        }
        checked = true;
        QTest::mouseClick(closeButtonOf(*box), Qt::LeftButton);
    });
    const WaitBound bound(WaitBound::closeTheModal);
    ShowFailureBox(QStringLiteral("tolmi"), QStringLiteral("'abc' is not a valid integer value."));
    QVERIFY(checked);
    QVERIFY(!bound.fired()); // the close button, not the bound, closed the box
}

void TitleBarTest::mainWindowHasTheClassicBoxesDialogsTheCloseBoxAlone()
{
    ForceOwnFrame(true);
    GameWindow game(QStringLiteral("100"));
    const Tchis& window = game.window();
    auto* minimise = window.findChild<QAbstractButton*>(QStringLiteral("TitleBarMinimise"));
    auto* maximise = window.findChild<QAbstractButton*>(QStringLiteral("TitleBarMaximise"));
    QVERIFY(minimise != nullptr && maximise != nullptr);
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("TitleBarIcon")) != nullptr);
    QVERIFY(minimise->isEnabled());
    // The maximise box is greyed: the window keeps its size, and Qt's maximise is never asked.
    QVERIFY(!maximise->isEnabled());
    // A disabled button ignores the click, so the window must come out of it not maximised.
    QTest::mouseClick(maximise, Qt::LeftButton);
    QVERIFY(!game.window().isMaximized());
    // Left to right: minimise, maximise, the close box last.
    QVERIFY(minimise->geometry().right() < maximise->x());
    QVERIFY(maximise->geometry().right() < closeButtonOf(window)->x());

    // This dialog is never shown: its bar is looked up straight after construction.
    TInputDialog dialog(QStringLiteral("Добро пожаловать!"), QStringLiteral("Введите"), QStringLiteral("100"));
    QVERIFY(closeButtonOf(dialog) != nullptr);
    QCOMPARE(dialog.findChildren<QAbstractButton*>(QStringLiteral("TitleBarMinimise")).size(), 0);
    QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("TitleBarIcon")) == nullptr);
}

void TitleBarTest::altF4AndTheMenusCloseTakeTheCloseRoad_data()
{
    // The value picks the branch taken in the test: the two key names send keys, and any other
    // value clicks the icon.
    QTest::addColumn<QString>("how");
    QTest::newRow("Alt+F4") << "Alt+F4";
    QTest::newRow("Alt+Space, the menu's Close") << "Alt+Space";
    QTest::newRow("a click on the icon, the menu's Close") << "icon";
}

void TitleBarTest::altF4AndTheMenusCloseTakeTheCloseRoad()
{
    QFETCH(QString, how);
    ForceOwnFrame(true);
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    // The menu is a popup: it is looked for once it is up, then its Close is taken by keys.
    QTimer menuWatch;
    menuWatch.setInterval(5);
    connect(&menuWatch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet, so look again at the next tick. In the Alt+F4 row no menu is asked for,
        // and the timer just ticks until the run ends.
        if (menu == nullptr)
            return;
        // Stopped before the checks, so that they run once even if one of them fails and leaves
        // the lambda early.
        menuWatch.stop();
        QCOMPARE(menu->objectName(), QStringLiteral("SystemMenu"));
        QAction* minimise = menu->findChild<QAction*>(QStringLiteral("SystemMenuMinimise"));
        QVERIFY(minimise != nullptr && minimise->isEnabled());
        QAction* move = menu->findChild<QAction*>(QStringLiteral("SystemMenuMove"));
        QVERIFY(move != nullptr && move->isEnabled());
        QCOMPARE(menu->defaultAction()->objectName(), QStringLiteral("SystemMenuClose"));
        // trigger() carries out the action but does not dismiss the popup, hence the close() after
        // it.
        menu->defaultAction()->trigger();
        menu->close();
    });
    // Started ahead of the key or click: a menu that runs its own event loop would hold that call
    // until the menu closes, so only a timer can reach it.
    menuWatch.start();
    QTimer::singleShot(0, &window, [&] {
        if (how == QLatin1String("Alt+F4"))
            QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
        else if (how == QLatin1String("Alt+Space"))
            QTest::keyClick(&window, Qt::Key_Space, Qt::AltModifier);
        else
            QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("TitleBarIcon")), Qt::LeftButton);
    });
    const WaitBound bound(WaitBound::exitTheRun);
    QCOMPARE(Application->Run(), 0);
    QVERIFY(!window.isVisible());
}

void TitleBarTest::altF4OnThePromptIsItsCancel()
{
    ForceOwnFrame(true);
    TInputDialog dialog(QStringLiteral("Добро пожаловать!"), QStringLiteral("Введите"), QStringLiteral("100"));
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QLineEdit*>()->setText(QStringLiteral("250"));
        // Sent to the field, not the dialog, because that is where a player's keys go while
        // typing. The changed text must not turn the outcome into an acceptance.
        QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_F4, Qt::AltModifier);
    });
    // A status of its own, so that the bound's end cannot pass for the Cancel.
    const WaitBound bound([&dialog] { dialog.done(99); });
    QCOMPARE(dialog.exec(), static_cast<int>(QDialog::Rejected));
}

void TitleBarTest::theFrameComesAndGoesAroundTheSameClientArea()
{
    // As when a compositor leaves the frame to the game, takes it back and leaves it again.
    ForceOwnFrame(true);
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const QPoint framedClient = window.contentsRect().topLeft();
    // Places measured from the client area's corner, which stay valid whether the frame is shown
    // or not; adding the current corner gives the expected place in the window.
    std::map<std::string_view, QRect> inClient;
    for (const auto& [name, place] : controlPlaces(window))
        inClient[name] = place.translated(-framedClient);
    // The window starts framed, so each step is a real change, and both directions are taken twice
    // to catch a shift that adds up.
    for (const bool shown : {false, true, false, true}) {
        ShowOwnFrame(window, shown);
        // Delivers layout and other events already posted by the change, so that the geometry is
        // settled before it is compared.
        QCoreApplication::sendPostedEvents();
        const QString what = shown ? QStringLiteral("framed") : QStringLiteral("bare");
        QCOMPARE(barOf(window)->isVisible(), shown);
        QCOMPARE(window.contentsRect().size(), QSize(305, 345));
        // The outer size gives way, not the client area: the window grows by the frame's margins
        // and shrinks back to 305 x 345.
        QCOMPARE(window.size(), shown ? QSize(305, 345).grownBy(OwnFrameMargins()) : QSize(305, 345));
        QCOMPARE(window.contentsRect().topLeft(), shown ? framedClient : QPoint(0, 0));
        for (const auto& [name, place] : controlPlaces(window))
            QVERIFY2(place == inClient[name].translated(window.contentsRect().topLeft()),
                     qPrintable(what + QLatin1Char(' ') + QLatin1String(name.data())));
    }

    // The prompt (a layout of fixed size) and the failure box (a message box) alike.
    const auto keepsItsClientArea = [](QWidget& dialog) {
        // Measured as the dialog arrives, so it has to be framed and on screen already: children
        // of a hidden window count as not visible, and the loop below would then check none. The
        // last step shows the frame again, leaving the dialog as it came.
        const QSize client = dialog.contentsRect().size();
        for (const bool shown : {false, true}) {
            ShowOwnFrame(dialog, shown);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(dialog.contentsRect().size(), client);
            QCOMPARE(dialog.size(), shown ? client.grownBy(OwnFrameMargins()) : client);
            for (const QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child != barOf(dialog) && child->isVisible())
                    QVERIFY2(dialog.contentsRect().contains(child->geometry()), qPrintable(child->objectName()));
            }
        }
    };
    TInputDialog prompt(QStringLiteral("Добро пожаловать!"), QStringLiteral("Введите"), QStringLiteral("100"));
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    keepsItsClientArea(prompt);
    prompt.hide();

    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<FailureBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        keepsItsClientArea(*box);
        checked = true;
        // Ends the modal call below. A failed check inside the helper returns only from the
        // helper, so this line is still reached.
        box->close();
    });
    const WaitBound bound(WaitBound::closeTheModal);
    ShowFailureBox(QStringLiteral("tolmi"), QStringLiteral("'abc' is not a valid integer value."));
    QVERIFY(checked);
}

QTEST_MAIN(TitleBarTest)
#include "tst_title_bar.moc"
