// Every way of closing the window ends the run at once, with exit status 0.

#include "end_signal_senders.h"
#include "failure_catcher.h"
#include "game_window.h"
#include "support/scripted_source.h"
#include "wait_bound.h"

#include "platform/dialogs/input_box.h"
#include "platform/dialogs/input_dialog.h"
#include "platform/system_random.h"

#include <QCloseEvent>
#include <QTest>
#include <QTimer>

#include <functional>

using Closer = std::function<void(Tchis&)>;
// Test rows carry these function types as column values, so both are declared to Qt's meta-type
// system.
Q_DECLARE_METATYPE(Closer)
Q_DECLARE_METATYPE(std::function<void()>)

class CloseRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsTheRunWithStatusZero_data();
    void endsTheRunWithStatusZero();
    void aSignalAtTheStakePromptEndsTheRunUnseen_data();
    void aSignalAtTheStakePromptEndsTheRunUnseen();
};

void CloseRoadTest::endsTheRunWithStatusZero_data()
{
    QTest::addColumn<QString>("stake");
    // Sets both how many throws are scripted and how many times Button1 is clicked before the
    // close, so the two stay in step.
    QTest::addColumn<int>("throwsFirst");
    QTest::addColumn<Closer>("closer");

    const Closer exitButton = [](Tchis& w) { QTest::mouseClick(w.Button2, Qt::LeftButton); };
    const Closer exitButtonByKeyboard = [](Tchis& w) {
        w.Button2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.Button2, Qt::Key_Space);
    };
    // The close box, the window menu's Close, Alt+F4 and a window manager's request all reach
    // the window as a close event.
    const Closer closeRequest = [](Tchis& w) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack; postEvent would need it on the heap.
        QCloseEvent event;
        QApplication::sendEvent(&w, &event);
    };

    // clang-format off
    QTest::newRow("exit button at the start") << "100" << 0 << exitButton;
    QTest::newRow("exit button mid-game") << "100" << 3 << exitButton;
    QTest::newRow("exit button by keyboard") << "100" << 1 << exitButtonByKeyboard;
    QTest::newRow("close request mid-game") << "100" << 2 << closeRequest;
    // Same closers as above with a stake of 5 instead of 100, closed after a single throw.
    QTest::newRow("exit button after the coins ran out") << "5" << 1 << exitButton;
    QTest::newRow("close request after the coins ran out") << "5" << 1 << closeRequest;
    QTest::newRow("exit button after a failed opening") << "abc" << 0 << exitButton;
    // clang-format on
    // A desktop logging out, Ctrl+C in a terminal, kill.
    for (const EndSignalSender& sender : EndSignalSenders())
        QTest::addRow("%s mid-game", sender.name.constData())
            << "100" << 2 << Closer([send = sender.send](Tchis&) { send(); });
}

void CloseRoadTest::endsTheRunWithStatusZero()
{
    QFETCH(QString, stake);
    QFETCH(int, throwsFirst);
    QFETCH(Closer, closer);

    auto script = std::make_unique<ScriptedSource>();
    // The last argument drops by one per throw: with throwsFirst at 3 the script holds 14, 13 and
    // 12. It must be filled before the move below, which leaves script null.
    for (int i = 0; i < throwsFirst; ++i)
        script->thenThrow(digit::k333, 1, 14 - i);
    // Stands before the game is built, because the "abc" row already fails while the window opens.
    FailureCatcher failures;
    GameWindow game(stake, std::move(script));
    Tchis& window = game.window();
    for (int i = 0; i < throwsFirst; ++i)
        QTest::mouseClick(window.Button1, Qt::LeftButton);

    bool asked = false;
    // A zero timer fires only once events are processed, so the closer runs inside Run() and not
    // before it. The captured locals outlive the call, since Run() returns first.
    QTimer::singleShot(0, &window, [&] {
        asked = true;
        closer(window);
    });
    const WaitBound bound(WaitBound::exitTheRun);
    const int status = Application->Run();

    // Without this check, a Run() that returned 0 before the closer was called would pass.
    QVERIFY(asked);
    QCOMPARE(status, 0);
    QVERIFY(Application->Terminated());
    QVERIFY(!window.isVisible());
}

void CloseRoadTest::aSignalAtTheStakePromptEndsTheRunUnseen_data()
{
    QTest::addColumn<std::function<void()>>("send");
    for (const EndSignalSender& sender : EndSignalSenders())
        QTest::newRow(sender.name.constData()) << sender.send;
}

void CloseRoadTest::aSignalAtTheStakePromptEndsTheRunUnseen()
{
    using Send = std::function<void()>;
    QFETCH(Send, send);
    ResetGameState();
    SetRandomSource(std::make_unique<tolmi::MersenneSource>(1u));
    SetInputBoxAnswer({});
    TApplication application("/usr/games/tolmi");
    bool promptWasUp = false;
    // Started by hand in the timer below, so that waiting for the prompt to become active does not
    // use up its time.
    WaitBound bound(WaitBound::closeTheModal, WaitBound::Start::Later);
    // Must be queued before CreateForm, which stays in the prompt's own event loop until the
    // prompt closes; the timer fires in that loop.
    QTimer::singleShot(0, [&] {
        auto* prompt = dynamic_cast<TInputDialog*>(QApplication::activeModalWidget());
        // With no input dialog up the flag stays false, yet the signal is still sent and the check
        // after CreateForm reports it.
        promptWasUp = prompt != nullptr && QTest::qWaitForWindowActive(prompt);
        bound.start();
        send();
    });
    application.CreateForm(chis);
    QVERIFY(promptWasUp);
    QVERIFY(application.Terminated());
    QVERIFY(!bound.fired()); // the signal, not the bound, closed the prompt
    // The end was requested before Run() is entered, and it must still return 0.
    QCOMPARE(application.Run(), 0);
    QVERIFY(!chis->isVisible());
    // chis is not local to this test, unlike the application, so it is cleared before the
    // application goes.
    chis = nullptr;
}

QTEST_MAIN(CloseRoadTest)
#include "tst_close_road.moc"
