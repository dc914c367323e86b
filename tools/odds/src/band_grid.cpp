#include "band_grid.h"

#include <algorithm>
#include <stdexcept>

namespace tolmi::odds {

BandGrid::BandGrid(std::int32_t spreadLowest, std::int32_t spreadHighest, std::int32_t coinsLowest,
                   std::int32_t coinsHighest)
    : spreadLow_(spreadLowest),
      coinsLow_(coinsLowest),
      columns_(static_cast<std::size_t>(std::int64_t{coinsHighest} - coinsLowest + 1)),
      first_(static_cast<std::size_t>(std::int64_t{spreadHighest} - spreadLowest + 1), 0),
      last_(first_.size(), -1),
      origin_(first_.size(), 0),
      offset_(first_.size(), 0)
{}

void BandGrid::clear()
{
    for (const std::size_t r : liveRows_) {
        first_[r] = 0;
        last_[r] = -1;
    }
    liveRows_.clear();
    liveBegin_ = 0;
    liveEnd_ = 0;
}

namespace {

// Sets the kMargin cells at `cells` to +0, a pair at a time: a loop of plain stores that the
// compiler unrolls, where a fill of this fixed size becomes a string instruction that takes
// longer to start than to store.
void clearMargin(double* cells)
{
    using Pair = double __attribute__((vector_size(2 * sizeof(double)), aligned(alignof(double)), may_alias));
    auto* pairs = reinterpret_cast<Pair*>(cells);
    for (std::int64_t i = 0; i < BandGrid::kMargin / 2; ++i)
        pairs[i] = Pair{};
}

} // namespace

void BandGrid::layOut()
{
    // One margin before the first band and one after each: the margin after a band is the one
    // before the next.
    constexpr auto margin = static_cast<std::size_t>(kMargin);
    liveRows_.clear();
    for (std::size_t r = liveBegin_; r < liveEnd_; ++r) {
        if (!empty(r))
            liveRows_.push_back(r);
    }
    std::size_t size = margin;
    for (const std::size_t r : liveRows_) {
        origin_[r] = first_[r];
        offset_[r] = size;
        size += static_cast<std::size_t>(last_[r] - first_[r] + 1) + margin;
    }
    // The cells are kept from one layout to the next (a throw writes every cell of its bands),
    // and grow by doubling, so that a step neither allocates nor clears them.
    if (size > cells_.size())
        cells_.resize(std::max(size, 2 * cells_.size()));
    clearMargin(cells_.data());
    for (const std::size_t r : liveRows_)
        clearMargin(cells_.data() + offset_[r] + (last_[r] - first_[r] + 1));
}

void BandGrid::open(std::int32_t spread, std::int32_t coins, double chance)
{
    const std::int64_t r = rowOf(spread);
    const std::int64_t c = columnOf(coins);
    if (r < 0 || r >= static_cast<std::int64_t>(rows()) || c < 0 || c >= static_cast<std::int64_t>(columns_))
        throw std::invalid_argument("the opening lies outside the worked-out box");
    if (liveBegin_ != liveEnd_)
        throw std::logic_error("the opening goes into an empty grid");
    reserve(static_cast<std::size_t>(r), c, c);
    layOut();
    band(static_cast<std::size_t>(r))[0] = chance;
}

double BandGrid::takeColumns(std::int64_t from, std::int64_t to)
{
    double taken = 0;
    for (const std::size_t r : liveRows_) {
        if (empty(r))
            continue;
        const std::int64_t a = std::max(from, first_[r]);
        const std::int64_t b = std::min(to, last_[r]);
        double* cells = band(r);
        for (std::int64_t c = a; c <= b; ++c) {
            taken += cells[c - first_[r]];
            cells[c - first_[r]] = 0;
        }
    }
    return taken;
}

double BandGrid::trim(double negligible)
{
    double dropped = 0;
    for (const std::size_t r : liveRows_) {
        while (!empty(r) && band(r)[0] < negligible) {
            dropped += band(r)[0];
            band(r)[0] = 0;
            ++first_[r];
        }
        while (!empty(r) && band(r)[last_[r] - first_[r]] < negligible) {
            dropped += band(r)[last_[r] - first_[r]];
            band(r)[last_[r] - first_[r]] = 0;
            --last_[r];
        }
    }
    return dropped;
}

double BandGrid::total() const
{
    double sum = 0;
    for (const std::size_t r : liveRows_) {
        if (empty(r))
            continue;
        const double* cells = band(r);
        for (std::int64_t c = 0; c <= last_[r] - first_[r]; ++c)
            sum += cells[c];
    }
    return sum;
}

} // namespace tolmi::odds
