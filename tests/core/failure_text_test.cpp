#include "core/failure_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureText, AppendsAFullStopAfterCodesAboveIt)
{
    EXPECT_EQ(tolmi::withFullStop("'abc' is not a valid integer value"), "'abc' is not a valid integer value.");
    for (const char* ending : {"a", "Z", "7", "/", ":", "?", "~", "Ё"})
        EXPECT_EQ(tolmi::withFullStop(std::string("x") + ending), std::string("x") + ending + ".") << ending;
}

TEST(FailureText, LeavesEndingsAtOrBelowTheFullStop)
{
    for (const char* ending : {".", "!", " ", "\n", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-"})
        EXPECT_EQ(tolmi::withFullStop(std::string("x") + ending), std::string("x") + ending) << int(ending[0]);
    EXPECT_EQ(tolmi::withFullStop(""), "");
}

} // namespace
