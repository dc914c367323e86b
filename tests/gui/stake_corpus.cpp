/*
 * Builds a list of named stake texts in three stretches: valid integers, hand-picked texts on
 * length, hidden characters, markup and number syntax, and last the random ones. The first two are
 * the same for any seed. The seed drives just the last, through `RandomPlayer`, so a seed and an
 * index are enough to get a fuzzed text back, and a larger `fuzzed` adds texts without changing
 * the earlier ones.
 */
#include "stake_corpus.h"

#include "random_player.h"

namespace {

QString utf16(std::initializer_list<char16_t> units)
{
    // The size is passed along, so a NUL is a unit like any other and does not end the string, and
    // a lone surrogate stays as given. QString copies the units, which matters because the list
    // does not outlive the call.
    return QString(reinterpret_cast<const QChar*>(units.begin()), static_cast<qsizetype>(units.size()));
}

// Valid integers, each a seed for the mutations of the fuzzed part.
const QStringList kIntegers{
    QStringLiteral("100"),        QStringLiteral(" 100"),      QStringLiteral("   100"),
    QStringLiteral("+100"),       QStringLiteral("0100"),      QStringLiteral("$64"),
    QStringLiteral("x64"),        QStringLiteral("X64"),       QStringLiteral("0x64"),
    QStringLiteral("0X64"),       QStringLiteral("$FFFFFFFF"), QStringLiteral("$ffffffff"),
    QStringLiteral("0x7FFFFFFF"), QStringLiteral("$80000000"), QStringLiteral("-2147483648"),
    QStringLiteral("2147483647"), QStringLiteral("250"),       QStringLiteral("228"),
    QStringLiteral("227"),        QStringLiteral("78"),        QStringLiteral("77"),
    QStringLiteral("13"),         QStringLiteral("12"),        QStringLiteral("3"),
    QStringLiteral("2"),          QStringLiteral("0"),         QStringLiteral("-0"),
    QStringLiteral("-2"),         QStringLiteral("-13"),       QStringLiteral("5"),
};

} // namespace

QVector<StakeText> stakeCorpus(std::uint32_t seed, int fuzzed)
{
    QVector<StakeText> corpus;
    for (const QString& integer : kIntegers)
        corpus.push_back({QStringLiteral("integer ") + integer, integer});

    const auto add = [&corpus](const char* name, const QString& text) {
        corpus.push_back({QString::fromLatin1(name), text});
    };
    // At the field's limit the text counts as far as the 255th character.
    add("252 spaces and 100 (255)", QString(252, u' ') + QStringLiteral("100"));
    // 253 + 3 = 256 units, one too many: the first 255 end in "10".
    add("253 spaces and 100 (cut to 10)", QString(253, u' ') + QStringLiteral("100"));
    add("252 zeros and 100 (255)", QString(252, u'0') + QStringLiteral("100"));
    // 254 + 3 = 257 units, so both zeros of the 100 fall outside and the 1 is the last to count.
    add("254 zeros and 100 (cut to 1)", QString(254, u'0') + QStringLiteral("100"));
    add("255 sevens", QString(255, u'7'));
    add("300 nines", QString(300, u'9'));
    add("100 and 252 spaces", QStringLiteral("100") + QString(252, u' '));
    add("100 and 253 spaces (cut to 100 and spaces)", QStringLiteral("100") + QString(253, u' '));
    // The emoji takes two units, 254 + 2 = 256, so the limit falls between its halves.
    add("254 letters and an emoji (the emoji left out whole)", QString(254, u'a') + QStringLiteral("😀"));
    // 252 + 1 + 2 = 255, so here the emoji just fits.
    add("252 zeros, 5 and an emoji", QString(252, u'0') + QStringLiteral("5😀"));
    add("255 exclamation marks", QString(255, u'!'));
    // Texts that would rearrange the failure box's words or leave its size.
    add("a Hebrew word", QStringLiteral("שלום"));
    add("255 line breaks", QString(255, u'\n'));
    // The 254 nines and the x make 255 units, which keeps the letter within the limit.
    add("255 digits and a letter", QString(254, u'9') + u'x');
    // 600 units in pairs: 127 emoji fill 254, so the limit splits the 128th.
    add("300 emoji", QStringLiteral("😀").repeated(300));
    add("255 full stops", QString(255, u'.'));
    add("400 Cyrillic letters", QString(400, u'ж'));

    add("empty", QString());
    add("a space", QStringLiteral(" "));
    add("letters", QStringLiteral("abc"));
    add("trailing space", QStringLiteral("100 "));
    add("space inside", QStringLiteral("1 00"));
    add("leading tab", QStringLiteral("\t100"));
    add("line break inside", QStringLiteral("1\n2"));
    add("carriage return", QStringLiteral("100\r"));
    add("NUL alone", utf16({u'\0'}));
    add("NUL after digits", utf16({u'1', u'2', u'\0'}));
    add("NUL inside", utf16({u'1', u'\0', u'0', u'0'}));
    add("escape and delete", utf16({u'\x1b', u'1', u'\x7f'}));
    add("right-to-left mark before", utf16({u'\x200f', u'1', u'0', u'0'}));
    add("right-to-left mark after", utf16({u'1', u'0', u'0', u'\x200f'}));
    add("right-to-left override", utf16({u'\x202e', u'0', u'0', u'1'}));
    add("byte order mark", utf16({u'\xfeff', u'1', u'0', u'0'}));
    add("no-break space", utf16({u'\xa0', u'1', u'0', u'0'}));
    add("bold markup", QStringLiteral("<b>5</b>"));
    add("image markup", QStringLiteral("<img src=x>"));
    add("script markup", QStringLiteral("<script>alert(1)</script>"));
    add("entity", QStringLiteral("&amp;"));
    add("format directives", QStringLiteral("%s%1%n"));
    add("apostrophes", QStringLiteral("''"));
    add("emoji", QStringLiteral("😀"));
    add("digits and emoji", QStringLiteral("100😀"));
    add("lone high surrogate", utf16({u'1', 0xd83d}));
    add("lone low surrogate", utf16({0xde00, u'5'}));
    // Unicode counts these and the Arabic-Indic ones below as decimal digits, and `QChar::isDigit`
    // accepts them, so they tell such a test from one for '0' to '9'.
    add("full-width digits", QStringLiteral("１００"));
    add("Arabic-Indic digits", QStringLiteral("١٠٠"));
    add("exponent", QStringLiteral("1e3"));
    add("decimal point", QStringLiteral("1.5"));
    add("digit group", QStringLiteral("1,000"));
    add("sign before prefix", QStringLiteral("-$64"));
    add("prefix alone", QStringLiteral("0x"));
    add("sign alone", QStringLiteral("-"));
    // One past the largest signed 32-bit value; the next text is one below the smallest. Both
    // limits themselves stand among the valid integers.
    add("above 32 bits", QStringLiteral("2147483648"));
    add("below 32 bits", QStringLiteral("-2147483649"));
    // Needs a 33rd bit, while $FFFFFFFF, one less, is among the valid integers.
    add("above FFFFFFFF", QStringLiteral("$100000000"));
    add("prefix after zeros", QStringLiteral("00x10"));
    add("Cyrillic", QStringLiteral("Добро"));

    // Random mixtures, and valid integers with one character put in, taken out or changed.
    RandomPlayer random(seed);
    // The integers are plain ASCII, so the high surrogate put into one stays without a partner.
    static const QString alphabet = QStringLiteral(" +-$xX0123456789aFfz.,\t\n") + utf16({u'\0', u'\x200f', 0xd83d});
    for (int i = 0; i < fuzzed; ++i) {
        QString text;
        // Even indices give mixtures, with every fifth of them (0, 10, 20) allowed up to 300 units
        // and so past the field's limit; odd indices change a valid integer.
        if (i % 2 == 0) {
            text = random.anyText(i % 10 == 0 ? 300 : 24);
        } else {
            text = kIntegers[random.below(static_cast<std::uint32_t>(kIntegers.size()))];
            // The position may be just past the end. For "100" and position 3, inserting and
            // replacing both append the character and removing leaves "100", so a fuzzed text can
            // still be a valid integer.
            const auto at = static_cast<qsizetype>(random.below(static_cast<std::uint32_t>(text.size()) + 1));
            // Drawn even when a character is only taken out, so a mutation always uses four draws.
            const QChar c = alphabet[random.below(static_cast<std::uint32_t>(alphabet.size()))];
            switch (random.below(3)) {
            case 0:
                text.insert(at, c);
                break;
            case 1:
                text.remove(at, 1);
                break;
            default:
                text.replace(at, 1, c);
                break;
            }
        }
        corpus.push_back({QStringLiteral("fuzzed %1").arg(i), text});
    }
    return corpus;
}
