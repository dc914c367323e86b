#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// A bound on a wait for the program: a run loop, a modal prompt or box that the test expects the
// program to end. Should the program not end it within five seconds, `end` does, so that the
// fault fails a check instead of hanging the suite; fired() tells the bound's end from the
// program's. The ends a test usually needs are below; any other is a lambda.
class WaitBound {
public:
    enum class Start { Now, Later };

    explicit WaitBound(std::function<void()> end, Start start = Start::Now) : end_(std::move(end))
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired_ = true;
            end_();
        });
        if (start == Start::Now)
            this->start();
    }

    void start() { timer_.start(kMilliseconds); }
    bool fired() const { return fired_; }

    // Leaves the run loop with a status no close road gives.
    static void exitTheRun() { QCoreApplication::exit(99); }
    // Closes the modal prompt or box that stayed up (a dialog's close is its Cancel).
    static void closeTheModal()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

private:
    static constexpr int kMilliseconds = 5000;
    std::function<void()> end_;
    QTimer timer_;
    bool fired_ = false;
};
