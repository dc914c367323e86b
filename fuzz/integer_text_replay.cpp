// Replays the fuzz corpus and a table of chosen texts through the same check as the fuzz target,
// so the normal build and every test run hold the conversion against the rules without clang.
// Usage: integer_text_replay <corpus file or folder>...

#include "corpus_replay.h"
#include "integer_text_check.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Texts that random mutation reaches rarely: the limits of both forms, long runs of leading
// zeros, values past 64 bits that a wrapping accumulator would take for small ones, and
// near-misses of each form.
// clang-format off
const std::string_view kChosenTexts[] = {
    "0", "00", "-0", "+0", "  0", "2147483647", "2147483648", "-2147483648", "-2147483649",
    "+2147483647", "+2147483648", "4294967295", "4294967296", "18446744073709551616",
    "18446744073709551617", "99999999999999999999999999", "0000000000000000000000002147483647",
    "-000000000000000000000002147483648", "0000000000000000000000002147483648",
    "$FFFFFFFF", "$ffffffff", "$100000000", "$10000000000000001", "0x0000000000000000FFFFFFFF",
    "0X7fffffff", "x80000000", "X80000001", "$0", "0x0", "0x00000000000000000000000",
    "  $64", "   0x64", "", " ", "   ", "-", "+", "$", "x", "X", "0x", "0X", "0x-1", "$-1", "-$1",
    "+$1", "-0x1", "+x1", "0$1", "$$1", "0x0x1", "00x1", " 00x1", "0xx1", "x0x1", "$0x1", "0 x1",
    "- 1", "+ 1", "--1", "+-1", "1 ", "1\t", "\t1", "\n1", "1\n", "\r1", "\v1", "\f1",
    "1e3", "1.0", "1,000", "1_000", "12a", "1F", "0xG", "$g", "xZ", "0x1 ", "\xC2\xA0" "1",
    "\xEF\xBC\x91", "\xD9\xA1", "\x80", "\xFF", "1\0"sv, "\0" "1"sv, "\0"sv, "0x\0"sv, "'1'", "%s",
};
// clang-format on

} // namespace

int main(int argc, char** argv)
{
    ReplayTally tally;
    for (std::string_view text : kChosenTexts)
        tally.Count("chosen text", findDisagreement(text));
    const std::vector<std::filesystem::path> files = CorpusFiles(argc, argv);
    for (const auto& file : files)
        tally.Count(file.string(), findDisagreement(FileBytes(file)));
    return tally.Finish(files.size());
}
