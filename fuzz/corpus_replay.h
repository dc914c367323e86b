#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the two replays share: the corpus files to read, their bytes, and the tally of texts
// checked against the rules, which ends in the replay's exit status.

// The files given, and the files directly inside the folders given, in name order so that runs
// report alike.
std::vector<std::filesystem::path> CorpusFiles(int argc, char** argv);

std::string FileBytes(const std::filesystem::path& file);

class ReplayTally {
public:
    // Counts one text; a disagreement with the rules is reported with where the text came from.
    void Count(const std::string& origin, const std::optional<std::string>& disagreement);

    // Prints the count and gives the exit status: 0 only when every text agreed and the corpus
    // was found (an empty corpus means a wrong path, not a pass).
    int Finish(std::size_t corpusFiles) const;

private:
    int checked_ = 0;
    int disagreements_ = 0;
};
