#pragma once

#include "core/random_source.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QString>
#include <QStringList>

#include <memory>

// Opens a game the way the main block does: a fresh application object, a fresh game state, the
// stake prompt answered with `stake`, and the random source given. The window is shown and
// active; it is destroyed with the fixture.
class GameWindow {
public:
    explicit GameWindow(const QString& stake, std::unique_ptr<tolmi::RandomSource> source = nullptr,
                        const char* executablePath = "/usr/games/tolmi");
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    Tchis& window() const { return *chis; }
    TApplication& application() { return *application_; }

    // What the stake prompt was asked with.
    QString promptCaption, promptText, promptDefault;
    // Whether the window was on screen while the prompt was up.
    bool shownDuringPrompt = false;
    // Whether the window became active once shown (it does offscreen).
    bool active = false;

private:
    std::unique_ptr<TApplication> application_;
};
