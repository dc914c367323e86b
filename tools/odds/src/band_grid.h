#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The chance of every (Spread, Coins) in a box, stored as one band of columns per row (one
// Spread): only the span of a row that holds any chance takes memory, so a box as wide as the
// game can wander costs what the live states cost, not rows times columns. Each band lies
// between margins of +0, so that a reader may take whole tiles of cells that run past a band's
// ends by less than kMargin cells and read nothing but +0 there.
namespace tolmi::odds {

class BandGrid {
public:
    static constexpr std::int64_t kMargin = 32;

    BandGrid(std::int32_t spreadLowest, std::int32_t spreadHighest, std::int32_t coinsLowest,
             std::int32_t coinsHighest);

    std::int32_t spreadLow() const { return spreadLow_; }
    std::int32_t coinsLow() const { return coinsLow_; }
    std::size_t rows() const { return first_.size(); }
    std::size_t columns() const { return columns_; }
    std::int64_t rowOf(std::int32_t spread) const { return std::int64_t{spread} - spreadLow_; }
    std::int64_t columnOf(std::int32_t coins) const { return std::int64_t{coins} - coinsLow_; }

    // Rows from liveBegin() to liveEnd() (one past) are the only ones that may hold chance.
    std::size_t liveBegin() const { return liveBegin_; }
    std::size_t liveEnd() const { return liveEnd_; }
    // The rows between them that were laid out with a band, in their order; trim() may have
    // emptied some since. A loss takes one from Spread and a win adds a multiple of five less
    // one, so until Spread is lifted from 0 to 1 a game holds one Spread in five at a time, and
    // this list is much shorter than the span.
    const std::vector<std::size_t>& liveRows() const { return liveRows_; }
    bool empty(std::size_t r) const { return first_[r] > last_[r]; }
    std::int64_t first(std::size_t r) const { return first_[r]; }
    std::int64_t last(std::size_t r) const { return last_[r]; }
    // The cells of row r: band(r)[c - first(r)] is column c, for c from first(r) to last(r).
    double* band(std::size_t r) { return cells_.data() + offset_[r] + (first_[r] - origin_[r]); }
    const double* band(std::size_t r) const { return cells_.data() + offset_[r] + (first_[r] - origin_[r]); }
    double at(std::size_t r, std::int64_t c) const { return band(r)[c - first_[r]]; }

    // Empties the grid (laid out since its last reserve()); then reserve() the columns that
    // rows will get and lay them out. The margins are +0; the cells of the bands are left as
    // they come (from an earlier layout, or +0), for the caller to write every one of them.
    void clear();
    void reserve(std::size_t r, std::int64_t from, std::int64_t to)
    {
        if (empty(r)) {
            first_[r] = from;
            last_[r] = to;
        } else {
            first_[r] = std::min(first_[r], from);
            last_[r] = std::max(last_[r], to);
        }
        if (liveBegin_ == liveEnd_) {
            liveBegin_ = r;
            liveEnd_ = r + 1;
        } else {
            liveBegin_ = std::min(liveBegin_, r);
            liveEnd_ = std::max(liveEnd_, r + 1);
        }
    }
    void layOut();

    // The chance of the opening, in an empty grid.
    void open(std::int32_t spread, std::int32_t coins, double chance);

    // Takes the chance out of every column from `from` to `to` and returns it.
    double takeColumns(std::int64_t from, std::int64_t to);

    // Drops chance below `negligible` from the ends of each row's band and returns how much.
    // The cells dropped become +0, part of the margins.
    double trim(double negligible);

    double total() const;

private:
    std::int32_t spreadLow_;
    std::int32_t coinsLow_;
    std::size_t columns_;
    std::vector<std::int64_t> first_; // per row; first > last marks an empty row
    std::vector<std::int64_t> last_;
    std::vector<std::int64_t> origin_; // the column that the row's cells start at
    std::vector<std::size_t> offset_;  // where the row's cells start in cells_
    std::size_t liveBegin_ = 0;
    std::size_t liveEnd_ = 0;
    std::vector<std::size_t> liveRows_;
    std::vector<double> cells_; // the bands of all rows with their margins, one after another
};

} // namespace tolmi::odds
