/*
 * Both constructors set how the stake prompt is answered before they call the shared opening,
 * which resets the game, installs a random source, then creates and shows the form. That order
 * lets the prompt find its answer already in place.
 */
#include "game_window.h"

#include "platform/dialogs/input_box.h"
#include "platform/system_random.h"

#include <QTest>

GameWindow::GameWindow(const QString& stake, std::unique_ptr<tolmi::RandomSource> source, const char* executablePath)
{
    SetInputBoxAnswer([this, stake](const QString& caption, const QString& prompt, const QString& defaultText) {
        promptCaption = caption;
        promptText = prompt;
        promptDefault = defaultText;
        shownDuringPrompt = chis != nullptr && chis->isVisible();
        return stake;
    });
    open(std::move(source), executablePath);
}

GameWindow::GameWindow(ThroughThePrompt, std::unique_ptr<tolmi::RandomSource> source)
{
    SetInputBoxAnswer({});
    open(std::move(source), "/usr/games/tolmi");
}

void GameWindow::open(std::unique_ptr<tolmi::RandomSource> source, const char* executablePath)
{
    ResetGameState();
    SetRandomSource(source ? std::move(source) : std::make_unique<tolmi::MersenneSource>(1u));
    application_ = std::make_unique<TApplication>(executablePath);
    Application->Initialize();
    Application->CreateForm(chis);
    Application->ShowMainForm();
    active = QTest::qWaitForWindowActive(chis);
}

GameWindow::~GameWindow()
{
    application_.reset();
    chis = nullptr;
    // The stored answer writes into this fixture through `this`, so it is taken away before the
    // fixture's members are gone.
    SetInputBoxAnswer({});
}
