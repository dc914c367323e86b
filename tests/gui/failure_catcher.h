#pragma once

#include "platform/dialogs/failure_box.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// Answers every failure box that comes up while it lives: records what the box showed, then
// presses its OK button, as a player would. The boxes are modal, so it watches from a timer.
class FailureCatcher : public QObject {
public:
    struct Seen {
        QString caption;
        QString text;
        bool stopIcon; // the style's stop icon, as a message box shows it
        int buttons;
        Qt::TextFormat format;
        bool mainWindowBlocked;
        QString drawingProblem; // empty when the box showed the whole message, in order, on the screen
    };

    // Whether the box shows the style's stop icon at the message box icon size.
    static bool showsStopIcon(const FailureBox& box);

    // What is wrong with how the box draws its message: a box or button off the screen, a
    // character on no line or a line wider than the text, the text cut off by the box, or the
    // player's quoted text drawn outside its apostrophes or moving the message's own words.
    // Empty when nothing is.
    static QString drawingProblem(const FailureBox& box);

    FailureCatcher();

    const QVector<Seen>& seen() const { return seen_; }

private:
    void answer();

    QTimer timer_;
    QVector<Seen> seen_;
    bool answering_ = false;
};
