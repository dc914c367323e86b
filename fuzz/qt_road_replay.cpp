// Replays the Qt road's corpus, a table of chosen texts and a seeded run of random texts through
// the same check as the fuzz target, so every test run holds the road against the rules.
// Usage: qt_road_replay <corpus file or folder>...

#include "corpus_replay.h"
#include "qt_road_check.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

std::vector<QString> chosenTexts()
{
    const QString emoji = QStringLiteral("\U0001F600");
    // clang-format off
    return {
        QString(), QStringLiteral("100"), QStringLiteral(" 100"), QStringLiteral("$FFFFFFFF"),
        QStringLiteral("abc"), QString(QChar(0)), QStringLiteral("1") + QChar(0), QString(QChar(0xD83D)),
        QString(QChar(0xDE00)), QChar(0xD83D) + QStringLiteral("1"), QChar(0x202E) + QStringLiteral("100"),
        QChar(0x200F) + QStringLiteral("100"), QStringLiteral("שלום"), QStringLiteral("'"), QStringLiteral("''"),
        QStringLiteral("a'b'c"), QStringLiteral("1\r\n2"), QStringLiteral("\r"), QString(QChar(0x2028)),
        QString(QChar(0x2069)) + QStringLiteral("5"), QString(255, u'9'), QString(256, u'7'),
        QString(255, u'\n'), repeated(emoji, 300), QString(254, u'a') + emoji, QString(253, u'a') + emoji + u'b',
        QString(254, u'0') + QChar(0xD83D), QString(255, u'0') + QStringLiteral("5"), QStringLiteral("０"),
    };
    // clang-format on
}

QString contentsOf(const std::filesystem::path& file)
{
    const std::string bytes = FileBytes(file);
    return unitsFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Random texts up to 300 units from the units that matter: digits, signs, prefixes, spaces,
// line breaks, NUL, apostrophes, direction marks and isolates, and both halves of a pair.
QString randomText(std::mt19937& engine)
{
    static const char16_t units[] = {u'0',   u'1',   u'9',   u'-',   u'+',   u'$',   u'x',   u'X',   u'a',
                                     u'F',   u' ',   u'\t',  u'\n',  u'\r',  0,      u'\'',  0x200F, 0x202E,
                                     0x2066, 0x2068, 0x2069, 0x2028, 0x05D0, 0xD83D, 0xDE00, 0xFEFF, 0xFF10};
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(units) - 1);
    QString text;
    for (int i = length(engine); i > 0; --i)
        text += QChar(units[pick(engine)]);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    ReplayTally tally;
    for (const QString& text : chosenTexts())
        tally.Count("chosen text", findQtRoadDisagreement(text));
    const std::vector<std::filesystem::path> files = CorpusFiles(argc, argv);
    for (const auto& file : files)
        tally.Count(file.string(), findQtRoadDisagreement(contentsOf(file)));
    std::mt19937 engine(20261222u);
    for (int i = 0; i < 20000; ++i)
        tally.Count("random text " + std::to_string(i), findQtRoadDisagreement(randomText(engine)));
    return tally.Finish(files.size());
}
