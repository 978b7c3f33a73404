// The set-up and calibration dialog's model on its copies of the channels.
#include "logger/sensorsetup/core/SensorSetupModel.h"
#include "logger/sensorsetup/core/SetupTexts.h"

#include "platform/Text.h"

#include "SetupCoreTestSupport.h"

namespace {

using sensorsetup::LiveSample;
using sensorsetup::SensorSetupModel;
using sensorsetup::SetupEdit;
using sensorsetup::SetupMode;

// Adds nothing to SetupCoreTest: each test plugs sensors with its Plug and builds a
// SensorSetupModel on its setup_.
class Model : public setuptest::SetupCoreTest {};

TEST_F(Model, WhatWasTypedForAChannelStaysWhenAnotherIsShownAndIsWrittenOnOk)
{
    Plug(0, "R75");
    Plug(1, "R83");
    // With channels 0 and 1 plugged the model opens on channel 0, so the factor and trigger below
    // are typed for it.
    SensorSetupModel model(setup_, SetupMode::ChannelSetup);
    ASSERT_EQ(model.Current(), 0);
    model.SetEditText(SetupEdit::Factor, "2.5");
    model.ChooseTrigger(3);
    ASSERT_TRUE(model.Select(1));
    // Channel 1 shows its own factor, 1, not the 2.5 typed for channel 0, so each channel keeps a
    // separate set of edit texts.
    EXPECT_EQ(model.EditText(SetupEdit::Factor), "1");
    model.SetEditText(SetupEdit::ZeroOffset, "-0.25");
    ASSERT_TRUE(model.Select(0));
    EXPECT_EQ(model.EditText(SetupEdit::Factor), "2.5");
    EXPECT_EQ(model.TriggerValue(), 3);

    // ApplyEdits returns no value when every channel's texts are read; sensor_ is checked only
    // after WriteSettings has passed SettingsToWrite to setup_.
    ASSERT_FALSE(model.ApplyEdits().has_value());
    SensorSetupModel::WriteSettings(setup_, model.SettingsToWrite());
    EXPECT_FLOAT_EQ(sensor_.channel(0).gain, 2.5f);
    EXPECT_EQ(sensor_.channel(0).triggerKind, 3);
    EXPECT_FLOAT_EQ(sensor_.channel(1).zeroOffset, -0.25f);

    // A value that is no number names its channel and edit, and nothing is taken.
    model.ChooseTrigger(1);
    model.SetEditText(SetupEdit::Level, "nan");
    // The bad level was typed while channel 0 was shown and channel 1 is shown now; the refusal
    // still names channel 0, so ApplyEdits reads every channel's texts, not only the shown one's.
    model.Select(1);
    const auto bad = model.ApplyEdits();
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->channel, 0);
    // The field is the SetupEdit value as an int, here Level.
    EXPECT_EQ(bad->field, int(SetupEdit::Level));
}

// The bounds at their edges (the dialog's own test walks the user's path): a factor's magnitude
// within 0.0001..10000 either sign, a level within the range its unit reads.
TEST_F(Model, FactorsAndLevelsAreBoundedAtTheirEdges)
{
    devicelink::SensorAccessRecord& record = Plug(0, "R75");
    // Unit 0's range of -30 to 30 is what bounds the level in the cases below.
    record.units[0].rangeMin = -30.0f;
    record.units[0].rangeMax = 30.0f;
    SensorSetupModel model(setup_, SetupMode::ChannelSetup);
    // Kind 1 is a level trigger, so the level text is checked at all.
    model.ChooseTrigger(1);
    const struct {
        const char* factor;
        const char* level;
        int reason;   // 0: taken
    } cases[] = {{"1e30", "1", sensorsetup::text::kFactorOutOfRange},
                 {"-0.00001", "1", sensorsetup::text::kFactorOutOfRange},
                 {"1", "-30.5", sensorsetup::text::kLevelOutOfRange},
                 {"-10000", "-30", 0}, {"0.0001", "30", 0}};
    // Each case overwrites both texts; the two taken cases sit exactly on the bounds (-10000 and
    // 0.0001 for the factor, -30 and 30 for the level), so the bounds are inclusive, while -30.5
    // is just past the range and 1e30 and -0.00001 fall outside the magnitude window.
    for (const auto& c : cases) {
        model.SetEditText(SetupEdit::Factor, c.factor);
        model.SetEditText(SetupEdit::Level, c.level);
        const auto bad = model.ApplyEdits();
        EXPECT_EQ(bad ? bad->reason : 0, c.reason) << c.factor << " " << c.level;
    }
}

TEST_F(Model, TheZeroSetInTheDialogIsTheOffsetOkWritesBack)
{
    Plug(0, "R83");
    // This offset of 1 must be replaced by the zero's result and not survive into the write.
    sensor_.channel(0).zeroOffset = 1.0f;
    SensorSetupModel model(setup_, SetupMode::ChannelSetup);
    // The worker's zero left the channel with this offset.
    sensorsetup::JobOutcome outcome{1, 0, sensor_.channel(0)};
    // OnJobOutcome passes the zero's -3.25 to the model; after MarkZeroed the edit shows it and OK
    // writes it in place of the 1.
    outcome.state->zeroOffset = -3.25f;
    model.OnJobOutcome(outcome);
    model.MarkZeroed(0);
    EXPECT_EQ(model.EditText(SetupEdit::ZeroOffset), "-3.25");
    ASSERT_FALSE(model.ApplyEdits().has_value());
    SensorSetupModel::WriteSettings(setup_, model.SettingsToWrite());
    EXPECT_FLOAT_EQ(sensor_.channel(0).zeroOffset, -3.25f);
}

TEST_F(Model, OnlyAReadingSinceTheChannelWasChosenCanBeCaptured)
{
    Plug(0, "R75");
    Plug(1, "R83");
    SensorSetupModel model(setup_, SetupMode::Calibration);
    monitor::CalibrationPoints points;
    // Two points per channel give each a row, so Capture(0) has a point to fill once a reading
    // allows it.
    points.count[0] = points.count[1] = 2;
    model.SetPoints(points, setup_);
    EXPECT_FALSE(model.CaptureEnabled());
    // With no sample yet, Capture refuses and returns false.
    EXPECT_FALSE(model.Capture(0));
    model.OnSample(LiveSample{0, false, {}});
    EXPECT_FALSE(model.CaptureEnabled());
    model.OnSample(LiveSample{1, true, {7.0f, 7.0f, 70, 70}});  // a reading of another channel
    EXPECT_FALSE(model.CaptureEnabled());
    // The first good sample of the shown channel enables capture; point 0 takes its normal-path
    // raw, 50, not the fast path's 55.
    model.OnSample(LiveSample{0, true, {5.0f, 5.0f, 50, 55}});
    EXPECT_TRUE(model.Capture(0));
    EXPECT_EQ(model.Store().Points(0).raw[0], 50);
    // Selecting another channel and back drops the reading, so even channel 0 needs a fresh sample
    // before it can capture again.
    model.Select(1);
    model.Select(0);
    EXPECT_FALSE(model.CaptureEnabled());
    // Readings that keep failing are told, the last value stays.
    for (int i = 0; i < SensorSetupModel::kFailuresShown; ++i)
        model.OnSample(LiveSample{0, false, {}});
    // After kFailuresShown failed samples the live state turns Failing.
    EXPECT_EQ(model.Live(), sensorsetup::LiveState::Failing);
}

TEST_F(Model, TheLiveValueShowsTheUnitItsRangeSelectionStandsFor)
{
    devicelink::SensorAccessRecord& record = Plug(0, "R75");
    platform::CopyToField(record.units[0].unit.display, u"V");
    platform::CopyToField(record.units[1].unit.display, u"mV");
    record.units[1].significantDigits = 0;
    // Output 0 offers unit 2 first, then unit 1.
    record.outputUnits[0][0] = 2;
    // outputUnits holds 1-based unit numbers: entry 0 is 2, so unitChoice 0 picks units[1], the mV
    // unit with 0 significant digits.
    record.outputUnits[0][1] = 1;
    sensor_.channel(0).unitChoice[0] = 0;
    SensorSetupModel model(setup_, SetupMode::Calibration);
    model.OnSample(LiveSample{0, true, {1500.4f, 0.0f, 1, 1}});
    // 1500.4 in a 0-digit unit shows as 1500, followed by the unit's text.
    EXPECT_EQ(model.LiveText(), u"1500 mV");
}

TEST_F(Model, OkStoresTheChannelShownAndEveryOtherWhosePointsChanged)
{
    for (int c = 0; c < 3; ++c)
        Plug(c, "R75");
    SensorSetupModel model(setup_, SetupMode::Calibration);
    monitor::CalibrationPoints points;
    for (int c = 0; c < 3; ++c)
        points.count[c] = 1;
    // Each channel gets one point; only channel 2's reference is then changed.
    model.SetPoints(points, setup_);
    model.Select(2);
    model.SetReferenceText(0, "4");
    // Channel 1 becomes the shown channel with its points unchanged.
    model.Select(1);
    ASSERT_FALSE(model.ApplyReferences().has_value());
    const sensorsetup::CalibrationPlan plan = model.PlanCalibration();
    // Two channels: the shown one, 1, and the changed one, 2; channel 0 is neither and is left
    // out, and the entries come in channel order.
    ASSERT_EQ(plan.channels.size(), 2u);
    EXPECT_EQ(plan.channels[0].first, 1);
    EXPECT_EQ(plan.channels[1].first, 2);
    // The plan carries the reference typed as text, read into the number 4.
    EXPECT_FLOAT_EQ(plan.channels[1].second.reference[0], 4.0f);
}

}  // namespace
