/*
 * Fixes which last characters of a failure text call for a full stop: codes above '.' do, '.'
 * itself and lower codes do not.
 */
#include "core/failure_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureText, FullStopAfterCodesAboveIt)
{
    // '/' directly follows '.', so it tests the boundary from above.
    for (const char32_t last : {U'a', U'Z', U'7', U'/', U':', U'?', U'~', U'\x7f', U'Ё', U'\xFFFD', U'\x1F600'})
        EXPECT_TRUE(tolmi::wantsFullStop(last)) << static_cast<std::uint32_t>(last);
}

TEST(FailureText, NoFullStopAfterCodesUpToIt)
{
    for (const char32_t last :
         {U'.', U'!', U' ', U'\n', U'\0', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-'})
        EXPECT_FALSE(tolmi::wantsFullStop(last)) << static_cast<std::uint32_t>(last);
}

} // namespace
