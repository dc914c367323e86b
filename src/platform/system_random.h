#pragma once

#include "core/random_source.h"

#include <chrono>
#include <cstdint>
#include <memory>

// The program's one random source, as the run-time library of the game keeps it.

// Seeds the source from the time of day: milliseconds since midnight UTC of `now`.
void Randomize(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The program's source; every draw of the game is one step of it.
tolmi::RandomSource& ProgramRandom();

// Replaces the program's source, for tests that seed or script the draws.
void SetRandomSource(std::unique_ptr<tolmi::RandomSource> source);
