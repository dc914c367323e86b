#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// Stake texts to put through the real stake prompt: integers in every form the conversion takes,
// texts at and beyond the field's 255 characters, control characters, direction marks, markup,
// emoji and lone surrogates, and `fuzzed` random mixtures of all of them from `seed`.
struct StakeText {
    QString name; // for the report
    QString text;
};

QVector<StakeText> stakeCorpus(std::uint32_t seed, int fuzzed);
