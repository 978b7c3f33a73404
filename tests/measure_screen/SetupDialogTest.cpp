// The measurement set-up dialog through its controls: unit changes, refused entries, and what OK
// writes into the data set.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "logger/measure/CMeasurSetup1Dlg.h"
#include "logger/measure/core/MeasureTexts.h"
#include "tests/measure/MeasureTestSupport.h"
#include "tests/toolkit/ToolkitTestSupport.h"
#include "uikit/button/CButtonST.h"

namespace {

using measure::CMeasurSetup1Dlg;
namespace text = measure::text;

// Each test starts from a fresh record set to 5 Hz, which is 1 s / 5 = 200,000 µs as the period,
// lasting 30 s with one run. A dialog from Open edits that record in place, and every reason it
// gives for a refusal is collected in notices.
class SetupDialogTest : public toolkittest::CommonServicesTest {
protected:
    void SetUp() override
    {
        CommonServicesTest::SetUp();
        record = std::make_unique<project::DataSetRecord>();
        record->rate = 5;
        record->period = 200000;
        record->length = 30;
        record->stopCount = 1;
        for (int c = 0; c < 4; ++c)
            record->channelRate[c] = 5;
    }
    std::unique_ptr<CMeasurSetup1Dlg> Open()
    {
        // Channels 2 and 3 get a maximum rate of 0. The per-channel test shows such a channel's
        // row is disabled, as a channel without a sensor.
        const int32_t maxRates[4] = {500, 10000, 0, 0};
        // The callback receives each refusal reason, so the tests can read the notice without a
        // message box appearing.
        return std::make_unique<CMeasurSetup1Dlg>(nullptr, *record, maxRates,
                                                  [this](const QString& reason) { notices.push_back(reason); });
    }
    // The user's choice in a combo box.
    static void Choose(QComboBox& box, int index)
    {
        // setCurrentIndex alone does not emit activated, because Qt emits that signal only on a
        // user's choice. The dialog's unit and mode handlers run only once activated is emitted by
        // hand here.
        box.setCurrentIndex(index);
        emit box.activated(index);
    }

    std::unique_ptr<project::DataSetRecord> record;
    std::vector<QString> notices;
};

TEST_F(SetupDialogTest, RateUnitsConvertByTheirTrueFactors)
{
    // Each case sets a unit first, then types a value, then confirms with OK. For example, 20 ms
    // gives 1000 / 20 = 50 Hz and a period of 20,000 µs, and 250 Hz gives 1,000,000 / 250 = 4,000
    // µs.
    const struct {
        const char* entered;
        int unit;
        const char* shown;   // after switching to the next unit in the table
        int32_t rate;
        int32_t period;
    } cases[] = {
        {"20", measure::kRateMilliseconds, "20", 50, 20000},
        {"500", measure::kRateMicroseconds, "500", 2000, 500},
        {"250", measure::kRateHertz, "250", 250, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        auto dialog = Open();
        Choose(dialog->Combo(CMeasurSetup1Dlg::kRateUnit), c.unit);
        dialog->Edit(CMeasurSetup1Dlg::kRate).setText(QString::fromLatin1(c.entered));
        dialog->OkButton().click();
        EXPECT_EQ(dialog->result(), CMeasurSetup1Dlg::kResultOk);
        EXPECT_EQ(record->rate, c.rate);
        EXPECT_EQ(record->period, c.period);
    }

    // Switching the unit keeps the period: 20 Hz is 50 ms, 50,000 us, and 20 Hz again.
    auto dialog = Open();
    QLineEdit& rate = dialog->Edit(CMeasurSetup1Dlg::kRate);
    rate.setText(QStringLiteral("20"));
    Choose(dialog->Combo(CMeasurSetup1Dlg::kRateUnit), measure::kRateMilliseconds);
    EXPECT_EQ(rate.text(), QStringLiteral("50"));
    Choose(dialog->Combo(CMeasurSetup1Dlg::kRateUnit), measure::kRateMicroseconds);
    EXPECT_EQ(rate.text(), QStringLiteral("50000"));
    Choose(dialog->Combo(CMeasurSetup1Dlg::kRateUnit), measure::kRateHertz);
    EXPECT_EQ(rate.text(), QStringLiteral("20"));
}

// Nothing is written while an entry is out of range; the dialog stays open and says which.
TEST_F(SetupDialogTest, EntriesOutOfRangeAreRefusedWithTheirReason)
{
    // Both decimal forms and the exponent form are refused with the rate reason, as are zero and
    // values outside the unit's range. Only a whole number within range passes.
    const struct {
        int control;
        const char* entered;
        int unit;   // of the rate, or -1
        int reason;
    } cases[] = {
        {CMeasurSetup1Dlg::kRate, "0", measure::kRateHertz, text::kRateOutOfRange},
        {CMeasurSetup1Dlg::kRate, "2000", measure::kRateMilliseconds, text::kRateOutOfRange},
        {CMeasurSetup1Dlg::kRate, "50", measure::kRateMicroseconds, text::kRateOutOfRange},
        {CMeasurSetup1Dlg::kRate, "2.5", measure::kRateHertz, text::kRateOutOfRange},
        {CMeasurSetup1Dlg::kRate, "1,5", measure::kRateHertz, text::kRateOutOfRange},
        {CMeasurSetup1Dlg::kRate, "1e30", measure::kRateHertz, text::kRateOutOfRange},
        {CMeasurSetup1Dlg::kLength, "1.5", -1, text::kLengthOutOfRange},
        {CMeasurSetup1Dlg::kLength, "0", -1, text::kLengthOutOfRange},
        {CMeasurSetup1Dlg::kMarker, "1001", -1, text::kMarkerOutOfRange},
    };
    // The snapshot is taken once, before all cases. It is compared after each refused OK, so the
    // check fails if any case writes even one byte.
    const std::vector<uint8_t> before = measuretest::BytesOf(*record);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        notices.clear();
        auto dialog = Open();
        if (c.unit >= 0)
            Choose(dialog->Combo(CMeasurSetup1Dlg::kRateUnit), c.unit);
        // Typed key by key, as a user types: nothing is dropped on the way.
        dialog->Edit(c.control).clear();
        QTest::keyClicks(&dialog->Edit(c.control), QString::fromLatin1(c.entered));
        EXPECT_EQ(dialog->Edit(c.control).text(), QString::fromLatin1(c.entered));
        dialog->OkButton().click();
        EXPECT_EQ(dialog->result(), 0);   // still open
        // Exactly one notice is expected for each refused OK, so a refusal that is not reported,
        // or reported twice, fails here.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], uikit::CVRDCommonBase::LoadText(c.reason));
        EXPECT_EQ(measuretest::BytesOf(*record), before);
    }

    // The repeat count only counts when the run repeats: 2..100.
    auto dialog = Open();
    QComboBox& end = dialog->Combo(CMeasurSetup1Dlg::kEndOfRun);
    // The repeat field is disabled until the end-of-run choice is repeats, so with any other
    // choice its value is never checked or written.
    EXPECT_FALSE(dialog->Edit(CMeasurSetup1Dlg::kRepeat).isEnabled());
    Choose(end, measure::kEndAfterRepeats);
    EXPECT_TRUE(dialog->Edit(CMeasurSetup1Dlg::kRepeat).isEnabled());
    // The value 101 is one past the top of the 2..100 range, so it is refused with the repeat
    // reason and the dialog stays open.
    dialog->Edit(CMeasurSetup1Dlg::kRepeat).setText(QStringLiteral("101"));
    dialog->OkButton().click();
    EXPECT_EQ(notices.back(), uikit::CVRDCommonBase::LoadText(text::kRepeatOutOfRange));
    dialog->Edit(CMeasurSetup1Dlg::kRepeat).setText(QStringLiteral("3"));
    // Enter in a field confirms, as the tick does.
    QTest::keyClick(&dialog->Edit(CMeasurSetup1Dlg::kRepeat), Qt::Key_Return);
    // Return in the field accepts the dialog just as OK does, and the corrected count of 3 is
    // written to stopCount.
    EXPECT_EQ(dialog->result(), CMeasurSetup1Dlg::kResultOk);
    EXPECT_EQ(record->stopCount, 3);
}

// 90 s is shown as 90 seconds, 120 s as 2 minutes: each the length it is.
TEST_F(SetupDialogTest, AnUneditedLengthKeepsItsSeconds)
{
    // A length of 90 s is not a whole number of minutes, so the dialog opens in seconds and keeps
    // 90 on OK.
    record->length = 90;
    auto dialog = Open();
    EXPECT_EQ(dialog->Edit(CMeasurSetup1Dlg::kLength).text(), QStringLiteral("90"));
    EXPECT_EQ(dialog->Combo(CMeasurSetup1Dlg::kLengthUnit).currentIndex(), measure::kLengthSeconds);
    dialog->OkButton().click();
    EXPECT_EQ(record->length, 90);

    // Assigning a new dialog destroys the previous one, so each Open starts from the record as
    // last written.
    dialog = Open();
    Choose(dialog->Combo(CMeasurSetup1Dlg::kLengthUnit), measure::kLengthMinutes);
    dialog->Edit(CMeasurSetup1Dlg::kLength).setText(QStringLiteral("2"));
    dialog->OkButton().click();
    // An entry of 2 in minutes is stored as 2 × 60 = 120 s.
    EXPECT_EQ(record->length, 120);
    dialog = Open();
    // Reopened on 120 s, which is a whole 2 minutes, the dialog chooses minutes. Switching to
    // seconds then shows 120 again.
    EXPECT_EQ(dialog->Combo(CMeasurSetup1Dlg::kLengthUnit).currentIndex(), measure::kLengthMinutes);
    Choose(dialog->Combo(CMeasurSetup1Dlg::kLengthUnit), measure::kLengthSeconds);
    EXPECT_EQ(dialog->Edit(CMeasurSetup1Dlg::kLength).text(), QStringLiteral("120"));
}

TEST_F(SetupDialogTest, PerChannelRowsOfChannelsWithASensor)
{
    auto dialog = Open();
    QCheckBox& perChannel = dialog->PerChannelBox();
    // Clicking the box shows one row per channel and hides the common rate field.
    perChannel.click();
    EXPECT_TRUE(dialog->Edit(CMeasurSetup1Dlg::kChannelEdits[0]).isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Edit(CMeasurSetup1Dlg::kRate).isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->Edit(CMeasurSetup1Dlg::kChannelEdits[1]).isEnabled());
    EXPECT_FALSE(dialog->Edit(CMeasurSetup1Dlg::kChannelEdits[2]).isEnabled());
    dialog->Edit(CMeasurSetup1Dlg::kChannelEdits[0]).setText(QStringLiteral("300"));
    dialog->Edit(CMeasurSetup1Dlg::kChannelEdits[1]).setText(QStringLiteral("2"));
    // The unit is chosen after typing, so the entry converts as the common rate field does: 2 Hz
    // becomes 500 ms. The rate written stays 2, with a period of 500,000 µs.
    Choose(dialog->Combo(CMeasurSetup1Dlg::kChannelUnits[1]), measure::kRateMilliseconds);
    dialog->OkButton().click();
    EXPECT_EQ(record->perChannelRates, 1);
    EXPECT_EQ(record->channelRate[0], 300);
    EXPECT_EQ(record->channelRate[1], 2);   // 500 ms
    EXPECT_EQ(record->channelPeriod[1], 500000);

    // Other modes have no rate of their own.
    dialog = Open();
    Choose(dialog->Combo(CMeasurSetup1Dlg::kMode), 1);
    EXPECT_FALSE(dialog->PerChannelBox().isEnabled());
    EXPECT_FALSE(dialog->Edit(CMeasurSetup1Dlg::kRate).isEnabled());
}

}  // namespace
