/*
 * Holds one replaceable random source, created on first use with seed 0.
 */
#include "system_random.h"

namespace {

std::unique_ptr<tolmi::RandomSource>& programSource()
{
    static std::unique_ptr<tolmi::RandomSource> source = std::make_unique<tolmi::MersenneSource>(0u);
    return source;
}

} // namespace

void Randomize(std::chrono::system_clock::time_point now)
{
    SetRandomSource(std::make_unique<tolmi::MersenneSource>(tolmi::millisecondOfUtcDay(now)));
}

tolmi::RandomSource& ProgramRandom() { return *programSource(); }

// Destroys the previous source, so a reference obtained from ProgramRandom must not be kept across
// this call.
void SetRandomSource(std::unique_ptr<tolmi::RandomSource> source) { programSource() = std::move(source); }
