/*
 * Gathers the corpus files, reads each as raw bytes and keeps the running tally. Disagreements and
 * bad paths go to stderr as they occur, and the summary goes to stdout.
 */
#include "corpus_replay.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

std::vector<std::filesystem::path> CorpusFiles(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given(argv[i]);
        if (std::filesystem::is_directory(given)) {
            // Subfolders are not entered, and the order of entries is unspecified, hence the sort
            // below.
            for (const auto& entry : std::filesystem::directory_iterator(given)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else if (std::filesystem::is_regular_file(given)) {
            files.push_back(given);
        } else {
            // A wrong path is reported and passed over, so the remaining arguments still count.
            std::cerr << "no such corpus file or folder: " << given << '\n';
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string FileBytes(const std::filesystem::path& file)
{
    // Binary mode and stream buffer iterators keep line ends and whitespace, which are part of the
    // text under test.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReplayTally::Count(const std::string& origin, const std::optional<std::string>& disagreement)
{
    ++checked_;
    if (disagreement) {
        ++disagreements_;
        std::cerr << origin << ": " << *disagreement << '\n';
    }
}

int ReplayTally::Finish(std::size_t corpusFiles) const
{
    std::cout << "checked " << checked_ << " texts (" << corpusFiles << " from the corpus): " << disagreements_
              << " disagreements\n";
    // Checked before the disagreements, so texts from elsewhere that all agree cannot turn an
    // empty corpus into a pass.
    if (corpusFiles == 0) {
        std::cerr << "no corpus files were found\n";
        return 1;
    }
    return disagreements_ == 0 ? 0 : 1;
}
