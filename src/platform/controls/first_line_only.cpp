/*
 * Cuts a line break and the pasted text after it out of the input before the next validator sees
 * it.
 */
#include "first_line_only.h"

#include <algorithm>

QValidator::State FirstLineOnly::validate(QString& input, int& pos) const
{
    const auto isLineBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    const auto lineBreak = std::find_if(input.cbegin(), input.cend(), isLineBreak);
    if (lineBreak != input.cend()) {
        // From the break to the end of what was brought in.
        const int cut = static_cast<int>(lineBreak - input.cbegin());
        // With "A12\r\n34B" and the cursor at 7, cut is 3 and "A12B" remains.
        const int end = std::max(pos, cut + 1);
        input.remove(cut, end - cut);
        pos = cut;
    }
    return next_ != nullptr ? next_->validate(input, pos) : Acceptable;
}
