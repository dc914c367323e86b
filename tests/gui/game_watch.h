#pragma once

#include "core/random_source.h"
#include "failure_catcher.h"
#include "window/Unit1.h"

#include <QMap>
#include <QMetaObject>
#include <QRect>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

// The game's own random source, counted: a throw that completes makes exactly two draws and a
// throw that fails makes none, so the count tells the two apart.
class CountingSource final : public tolmi::RandomSource {
public:
    explicit CountingSource(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t next() override
    {
        ++steps_;
        return engine_.next();
    }
    std::uint64_t steps() const { return steps_; }

private:
    tolmi::MersenneSource engine_;
    std::uint64_t steps_ = 0;
};

// Watches one game on the window from just after its opening, whatever the player does to it,
// and keeps the first rule that it saw broken. Every click of the throw button is checked
// against the texts that the throw started from and the pay table that the window printed at
// the start; after every event of the player, what no event but a throw may change is checked.
class GameWatch {
public:
    // `openedCoins` is the coin count that the opening gave, or nothing when it failed.
    // `failures` answers the failure boxes of the game; `source` is the game's random source.
    GameWatch(Tchis& window, std::optional<std::int32_t> openedCoins, const FailureCatcher& failures,
              const CountingSource& source);
    ~GameWatch();
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    // Checks the state after one event of the player. Returns the first broken rule so far,
    // empty while every rule holds.
    QString checkAfterEvent();

    int throws() const { return throws_; }
    // The triples that paid in this game, each with how often.
    const QMap<std::int32_t, int>& wins() const { return wins_; }
    int failedThrows() const { return failedThrows_; }
    bool gameOver() const { return outOfCoins_; }

private:
    struct Texts {
        QString edit1, edit2, edit3, label1;
        std::int32_t spread;
    };

    void checkOpening();
    void readPrintedPayTable();
    void onThrow();
    void checkCompletedThrow(const Texts& before);
    void checkFailedThrow(const Texts& before, qsizetype boxesBefore);
    Texts current() const;
    void fail(const QString& what);

    Tchis& window_;
    std::optional<std::int32_t> openedCoins_;
    const FailureCatcher& failures_;
    const CountingSource& source_;

    Texts last_;
    std::uint64_t stepsSeen_;
    qsizetype boxesSeen_;
    QMap<std::int32_t, std::int32_t> printedPay_; // triple -> coins won, as the memos read at the start
    QVector<QRect> placesAtStart_;
    QMap<std::int32_t, int> wins_;
    int throws_ = 0;
    int failedThrows_ = 0;
    bool outOfCoins_ = false;
    QString problem_;
    QMetaObject::Connection throwSeen_;
};
