// Which face a named face of the window comes out as: the named face itself only where it draws
// every text of the window at the design's line heights, else its stand-in. The faces under test
// are an installed one and Wine's copies of Windows' own bitmap faces, loaded for one row each.

#include "platform/font_substitutes.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

namespace {

// Debian's fonts-wine: Wine's own copies of Windows' bitmap faces.
const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts/");

// Windows' "MS Sans Serif" at 8 points: 13 high.
constexpr LineHeightAt kDesigned[] = {{11, 13}};

} // namespace

class FontChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namedFaceOnlyWhereItDrawsAsDesigned_data();
    void namedFaceOnlyWhereItDrawsAsDesigned();
};

void FontChoiceTest::namedFaceOnlyWhereItDrawsAsDesigned_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("file"); // loaded for the row alone; empty: what the system has
    QTest::addColumn<int>("height");   // the face's line height at 11 px
    QTest::addColumn<bool>("taken");
    // clang-format off
    QTest::newRow("face absent") << "Tolmi No Such Face" << "" << 0 << false;
    QTest::newRow("present and scalable") << "DejaVu Sans" << "" << 13 << true;
    // Bitmap faces with the Russian letters: a strike 11 high, and one 13 high (this font engine
    // reads strikes so; Windows' engine makes Wine's bitmap MS Sans Serif 16 high at 11 px).
    QTest::newRow("present as a bitmap only, of another height") << "Small Fonts" << "small_fonts.ttf" << 11 << false;
    QTest::newRow("present as a bitmap only, of the designed height") << "Courier" << "courier.ttf" << 13 << true;
    // Windows' Western copy: 13 high, but the Russian texts would fall to another face.
    QTest::newRow("present without Cyrillic") << "MS Sans Serif" << "sserife.fon" << 13 << false;
    // clang-format on
}

void FontChoiceTest::namedFaceOnlyWhereItDrawsAsDesigned()
{
    QFETCH(QString, named);
    QFETCH(QString, file);
    QFETCH(int, height);
    QFETCH(bool, taken);
    int loaded = -1;
    if (!file.isEmpty()) {
#ifdef Q_OS_WIN
        QSKIP("Windows loads bitmap faces from its Fonts folder: the Wine leg puts Wine's own there");
#endif
        QVERIFY2(QFile::exists(kWineFonts + file), "install the Debian package fonts-wine");
        loaded = QFontDatabase::addApplicationFont(kWineFonts + file);
        QVERIFY(loaded >= 0);
        // A .fon file holds one face for each of its strikes.
        QStringList families = QFontDatabase::applicationFontFamilies(loaded);
        families.removeDuplicates();
        QCOMPARE(families, QStringList{named});
    }
    const QByteArray name = named.toLatin1();
    const FontSubstitute substitutes[] = {{std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                                           "P052 [UKWN]", "fonts-urw-base35", kDesigned, false}};
    QCOMPARE(FamilyFor(substitutes[0].named, substitutes), taken ? named : QStringLiteral("P052 [UKWN]"));
    QCOMPARE(DrawsAsDesigned(named, substitutes[0]), taken);
    if (height > 0) {
        QFont font(named);
        font.setPixelSize(11);
        QCOMPARE(QFontMetrics(font).height(), height);
    }
    // A face that the table does not name is asked for as it is.
    QCOMPARE(FamilyFor(substitutes[0].named, {}), named);
    if (loaded >= 0)
        QVERIFY(QFontDatabase::removeApplicationFont(loaded));
}

QTEST_MAIN(FontChoiceTest)
#include "tst_font_choice.moc"
