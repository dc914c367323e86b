#pragma once

#include "window/Unit1.h"

#include <QString>

#include <cstdint>
#include <random>

// A player who does random things to the window, one event at a time, from a fixed seed, so
// that a run can be replayed event by event: clicks anywhere, keys with and without modifiers,
// typing and pasting into whatever has the focus, resize and maximise requests. It never
// presses the exit button unless asked to leave.
class RandomPlayer {
public:
    explicit RandomPlayer(std::uint32_t seed) : engine_(seed) {}

    // One random event. Returns what it did, for the report of a broken rule.
    QString act(Tchis& window);

    // Ends the game by one of the ways a player closes the window.
    QString leave(Tchis& window);

    // A uniform number from 0 to n - 1.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>((std::uint64_t{engine_()} * n) >> 32); }

    // A text of up to `longest` UTF-16 code units mixing digits, letters, Cyrillic, spaces,
    // line breaks, tabs, control characters, direction marks, markup, emoji and lone surrogates.
    QString anyText(int longest);

private:
    QString clickInside(Tchis& window, const QWidget& control);
    QString leaveByMouse(Tchis& window);
    QString click(Tchis& window);
    QString key(Tchis& window);
    QString type(Tchis& window);
    QString paste(Tchis& window);
    QString reshape(Tchis& window);

    std::mt19937 engine_;
};

// Types `text` into `widget` one character at a time as a keyboard would: a key per character,
// printable ASCII by its own key, anything else as text on an unknown key (surrogate pairs
// stay one character).
void typeInto(QWidget& widget, const QString& text);

// The text with everything outside printable ASCII as \uXXXX, for reports.
QString escaped(const QString& text);
