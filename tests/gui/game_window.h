#pragma once

#include "core/random_source.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QString>
#include <QStringList>

#include <memory>

// Opens a game the way the main block does: a fresh application object, a fresh game state and
// the random source given (a seeded one by default). The window is shown and active; it is
// destroyed with the fixture.
class GameWindow {
public:
    // The real stake prompt comes up, for the player that the test has scheduled on it
    // (answerNextPrompt).
    struct ThroughThePrompt {};

    // The stake prompt is answered with `stake` without being shown.
    explicit GameWindow(const QString& stake, std::unique_ptr<tolmi::RandomSource> source = nullptr,
                        const char* executablePath = "/usr/games/tolmi");
    GameWindow(ThroughThePrompt, std::unique_ptr<tolmi::RandomSource> source);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    Tchis& window() const { return *chis; }
    TApplication& application() { return *application_; }

    // What the stake prompt was asked with, when it was answered without being shown.
    QString promptCaption, promptText, promptDefault;
    // Whether the window was on screen while the unshown prompt was up.
    bool shownDuringPrompt = false;
    // Whether the window became active once shown (it does offscreen).
    bool active = false;

private:
    void open(std::unique_ptr<tolmi::RandomSource> source, const char* executablePath);

    std::unique_ptr<TApplication> application_;
};
