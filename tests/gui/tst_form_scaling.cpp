// A window laid out for one text height comes up scaled where the window font measures another.

#include "platform/controls/tbutton.h"
#include "platform/controls/tlabel.h"
#include "platform/font_substitutes.h"
#include "platform/tapplication.h"

#include <QFontMetrics>
#include <QTest>
#include <QWindow>

namespace {

constexpr FontDescription kSmall{"MS Sans Serif", 11, false, clBlack};
constexpr FontDescription kOwn{"MS Sans Serif", 20, true, clBlack};

constexpr ControlDescription kControls[] = {
    {ControlKind::Label,
     "Ground",
     0,
     0,
     200,
     100,
     clTeal,
     nullptr,
     "",
     kNoTabStop,
     nullptr,
     nullptr,
     {.autoSize = false}},
    {ControlKind::Button, "Press", 10, 15, 101, 21, clBtnFace, &kOwn, "OK", 0, nullptr, nullptr},
};

// The same layout, claimed to be made where "0" measured `textHeight` pixels.
FormDescription layoutFor(int textHeight)
{
    return FormDescription{.name = "Scaled",
                           .caption = "",
                           .left = 0,
                           .top = 0,
                           .width = 208,
                           .height = 134,
                           .designWidth = 200,
                           .designHeight = 100,
                           .autoSize = true,
                           .color = clBtnFace,
                           .font = &kSmall,
                           .pixelsPerInch = 96,
                           .textHeight = textHeight,
                           .onCreate = nullptr,
                           .controls = kControls};
}

} // namespace

class FormScalingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { application_ = std::make_unique<TApplication>("/x/tolmi"); }
    void cleanupTestCase() { application_.reset(); }
    void keepsTheLayoutWhereTheTextHeightMatches();
    void scalesPlacesSizesAndFontsByTheMeasuredRatio();
    void keepsItsClientSizeWhenTheWindowIsResized();

private:
    std::unique_ptr<TApplication> application_;
};

void FormScalingTest::keepsTheLayoutWhereTheTextHeightMatches()
{
    const int measured = QFontMetrics(FontFor(kSmall)).height();
    const FormDescription spec = layoutFor(measured);
    TForm form(spec);
    form.ensurePolished(); // the controls' own fonts come with the polish before the first show
    QCOMPARE(form.ScaleRatio(), 1.0);
    QCOMPARE(form.size(), QSize(200, 100));
    QCOMPARE(form.FindControl<TButton>("Press")->geometry(), QRect(10, 15, 101, 21));
    QCOMPARE(form.FindControl<TButton>("Press")->font().pixelSize(), FontFor(kOwn).pixelSize());
}

void FormScalingTest::scalesPlacesSizesAndFontsByTheMeasuredRatio()
{
    // Claim the layout was made for a text height of twice the measured one: everything halves,
    // each edge rounded on its own.
    const int measured = QFontMetrics(FontFor(kSmall)).height();
    const FormDescription spec = layoutFor(measured * 2);
    TForm form(spec);
    form.ensurePolished();
    QCOMPARE(form.ScaleRatio(), 0.5);
    auto* press = form.FindControl<TButton>("Press");
    // left 10 -> 5, top 15 -> 8 (7.5 rounds up), right 111 -> 56 (55.5), bottom 36 -> 18.
    QCOMPARE(press->geometry(), QRect(QPoint(5, 8), QPoint(55, 17)));
    QCOMPARE(press->font().pixelSize(), FontFor(kOwn, 0.5).pixelSize());
    QCOMPARE(FontFor(kOwn, 0.5).pixelSize(), FontFor(FontDescription{"MS Sans Serif", 10, true, clBlack}).pixelSize());
    QCOMPARE(form.size(), QSize(100, 50));
}

void FormScalingTest::keepsItsClientSizeWhenTheWindowIsResized()
{
    // No control here is anchored to the right or the bottom: the form alone holds its size,
    // whether the program or the window system asks for another.
    const FormDescription spec = layoutFor(QFontMetrics(FontFor(kSmall)).height());
    TForm form(spec);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(796, 796);
    QCOMPARE(form.size(), QSize(200, 100));
    form.windowHandle()->resize(796, 796);
    QTRY_COMPARE_WITH_TIMEOUT(form.windowHandle()->size(), QSize(200, 100), 5000);
    QCOMPARE(form.size(), QSize(200, 100));
    QCOMPARE(form.FindControl<TButton>("Press")->geometry(), QRect(10, 15, 101, 21));
}

QTEST_MAIN(FormScalingTest)
#include "tst_form_scaling.moc"
