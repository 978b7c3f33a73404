/*
 * Checks MeasureSetupModel, which holds the setup dialog's fields as text and units, loaded from a
 * DataSetRecord together with each channel's maximum rate, and writes them back on Apply. Apply
 * returns text::kNone or the id of a message for the field out of range, and a refused Apply
 * leaves the record byte for byte as it was. Unit changes rewrite the shown text while keeping the
 * period, lengths show in minutes only when whole, and rows that are disabled are not read.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "logger/measure/core/MeasureSetupModel.h"
#include "logger/measure/core/MeasureTexts.h"

using namespace measure;

namespace {

class SetupModelTest : public ::testing::Test {
protected:
    SetupModelTest()
    {
        // 5 Hz (200000 us) for 30 s, one pass, 100 Hz on every channel; maxRates gives channel 0 a
        // 500 Hz maximum, channel 1 a 10000 Hz one, and channels 2 and 3 none.
        record->rate = 5;
        record->period = 200000;
        record->length = 30;
        record->stopCount = 1;
        for (int c = 0; c < 4; ++c)
            record->channelRate[c] = 100;
        Reload();
    }
    // Load rebuilds every field from the record, dropping any edits.
    void Reload() { model.Load(*record, maxRates); }
    MeasureSetupModel::Values& v() { return model.values(); }
    std::vector<uint8_t> Bytes() const
    {
        // Raw bytes of the record, to check that a refused Apply wrote nothing.
        const auto* p = reinterpret_cast<const uint8_t*>(record.get());
        return {p, p + sizeof *record};
    }

    std::unique_ptr<project::DataSetRecord> record = std::make_unique<project::DataSetRecord>();
    int32_t maxRates[4] = {500, 10000, 0, 0};
    MeasureSetupModel model;
};

TEST_F(SetupModelTest, RatesInEachUnit)
{
    struct Case {
        const char16_t* text;
        int unit;
        int32_t rate, period;
    };
    // 20 ms is 50 Hz with a 20000 us period; 500 us is 2000 Hz; 1000 ms is 1 Hz, 1000000 us; 100
    // us is the fastest, 10000 Hz.
    const Case cases[] = {{u"20", kRateMilliseconds, 50, 20000}, {u"500", kRateMicroseconds, 2000, 500},
                          {u"1000", kRateHertz, 1000, 1000}, {u"1000", kRateMilliseconds, 1, 1000000},
                          {u"100", kRateMicroseconds, 10000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Reload();
        v().rate = c.text;
        v().rateUnit = c.unit;
        ASSERT_EQ(model.Apply(*record), text::kNone);
        EXPECT_EQ(record->rate, c.rate);
        EXPECT_EQ(record->period, c.period);
    }
}

// A rate of 0, or a period above a second, has no rate at all; such an OK changes nothing.
TEST_F(SetupModelTest, RatesOutsideTheRangeAreRefusedAndChangeNothing)
{
    struct Case {
        const char16_t* text;
        int unit;
    };
    // Refused: zero, above 10000 Hz, negative, empty, and trailing letters in hertz; 1001 ms and
    // 1000001 us are periods above a second; 0 ms; and 99 us, which would be above 10000 Hz.
    const Case cases[] = {{u"0", kRateHertz},        {u"10001", kRateHertz},          {u"-5", kRateHertz},
                          {u"", kRateHertz},         {u"12abc", kRateHertz},          {u"1001", kRateMilliseconds},
                          {u"0", kRateMilliseconds}, {u"1000001", kRateMicroseconds}, {u"99", kRateMicroseconds}};
    for (const Case& c : cases) {
        Reload();
        // A valid length edit must not be written either when the rate is refused.
        v().length = u"7";
        v().rate = c.text;
        v().rateUnit = c.unit;
        const std::vector<uint8_t> before = Bytes();
        EXPECT_EQ(model.Apply(*record), text::kRateOutOfRange);
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(SetupModelTest, UnitChangesKeepThePeriod)
{
    struct Case {
        const char16_t* text;
        int from, to;
        const char16_t* expected;
    };
    // Conversions round to the nearest whole number (300 Hz is 3.33 ms, shown as 3; 2500 us is 2.5
    // ms, shown as 3) but never go below 1 (3000 Hz is 0.33 ms, shown as 1); 0 and unparsable text
    // come back unchanged.
    const Case cases[] = {
        {u"50", kRateHertz, kRateMilliseconds, u"20"},          {u"20", kRateMilliseconds, kRateHertz, u"50"},
        {u"500", kRateHertz, kRateMicroseconds, u"2000"},       {u"2000", kRateMicroseconds, kRateHertz, u"500"},
        {u"3", kRateMilliseconds, kRateMicroseconds, u"3000"},  {u"2500", kRateMicroseconds, kRateMilliseconds, u"3"},
        {u"3000", kRateHertz, kRateMilliseconds, u"1"},         {u"0", kRateHertz, kRateMilliseconds, u"0"},
        {u"x", kRateHertz, kRateMicroseconds, u"x"},            {u"300", kRateHertz, kRateMilliseconds, u"3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        EXPECT_EQ(MeasureSetupModel::ConvertRate(c.text, c.from, c.to), c.expected);
    }
    Reload();
    v().rate = u"50";
    // Switching units converts the text already shown: 50 Hz becomes 20 ms, and channel 1's 100 Hz
    // becomes 10000 us.
    model.SetRateUnit(kRateMilliseconds);
    EXPECT_EQ(v().rate, u"20");
    EXPECT_EQ(v().rateUnit, kRateMilliseconds);
    model.SetChannelUnit(1, kRateMicroseconds);
    EXPECT_EQ(v().channelRate[1], u"10000");
}

TEST_F(SetupModelTest, LengthsShownInWholeMinutesAboveAMinuteElseInSeconds)
{
    // 60, 61 and 209715 s stay in seconds; only 120 s, a whole number of minutes above one, shows
    // as 2 minutes.
    record->length = 60;
    Reload();
    EXPECT_EQ(v().length, u"60");
    EXPECT_EQ(v().lengthUnit, kLengthSeconds);
    record->length = 61;
    Reload();
    EXPECT_EQ(v().length, u"61");
    EXPECT_EQ(v().lengthUnit, kLengthSeconds);
    record->length = 209715;
    Reload();
    EXPECT_EQ(v().length, u"209715");
    EXPECT_EQ(v().lengthUnit, kLengthSeconds);

    v().length = u"2";
    v().lengthUnit = kLengthMinutes;
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->length, 120);
    Reload();
    EXPECT_EQ(v().length, u"2");
    EXPECT_EQ(v().lengthUnit, kLengthMinutes);
}

// 90 s shows as 90 seconds and is kept; a change of unit is an edit, rounded to whole minutes.
TEST_F(SetupModelTest, AnUneditedLengthIsNotWrittenBack)
{
    // Applying an unchanged 90 keeps 90 s; switching to minutes is an edit that shows 1.5 rounded
    // to 2, and applying then writes 120 s.
    record->length = 90;
    Reload();
    ASSERT_EQ(v().length, u"90");
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->length, 90);
    model.SetLengthUnit(kLengthMinutes);
    EXPECT_EQ(v().length, u"2");
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->length, 120);
}

TEST_F(SetupModelTest, LengthAndRepeatBounds)
{
    const struct {
        const char16_t* length;
        int unit;
        bool ok;
    } lengths[] = {{u"0", kLengthSeconds, false},        {u"1048576", kLengthSeconds, true},
                   {u"1048577", kLengthSeconds, false},  {u"17476", kLengthMinutes, true},
                   {u"17477", kLengthMinutes, false},    {u"2147483647", kLengthMinutes, false},
                   {u"99999999999", kLengthSeconds, false}};
    // Lengths run from 1 to 1048576 s: 17476 minutes is 1048560 s and fits, 17477 is 1048620 s and
    // does not; huge entries in either unit are refused.
    for (const auto& c : lengths) {
        Reload();
        v().length = c.length;
        v().lengthUnit = c.unit;
        EXPECT_EQ(model.Apply(*record), c.ok ? text::kNone : text::kLengthOutOfRange) << int(c.unit);
        if (c.ok) {
            EXPECT_GT(record->length, 0);
        }
    }
    // Repeat counts of 1 and 101 and an empty field are refused; 100 is accepted below.
    for (const char16_t* repeat : {u"1", u"101", u""}) {
        Reload();
        v().endOfRun = kEndAfterRepeats;
        v().repeat = repeat;
        EXPECT_EQ(model.Apply(*record), text::kRepeatOutOfRange);
    }
    Reload();
    v().endOfRun = kEndAfterRepeats;
    v().repeat = u"100";
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->stopCount, 100);
    Reload();
    // A stored count of repeats reloads as the repeat choice with its field enabled; ending when
    // stopped stores 0.
    EXPECT_EQ(v().endOfRun, kEndAfterRepeats);
    EXPECT_TRUE(model.RepeatEnabled());
    v().endOfRun = kEndWhenStopped;
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->stopCount, 0);
    Reload();
    EXPECT_EQ(v().endOfRun, kEndWhenStopped);
    v().markerSpacing = u"1001";
    EXPECT_EQ(model.Apply(*record), text::kMarkerOutOfRange);
}

TEST_F(SetupModelTest, NonTimedModesCountSamplesAtOneHertz)
{
    record->length = 120;
    Reload();
    // Mode 1 disables the rate controls and keeps the length in seconds; the rate text is not
    // read, the rate becomes 1 and the length 25 is taken as given.
    model.SetMode(1);
    EXPECT_FALSE(model.RateControlsEnabled());
    EXPECT_EQ(v().lengthUnit, kLengthSeconds);
    v().length = u"25";
    v().rate = u"0";   // disabled, not read
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->mode, 1);
    EXPECT_EQ(record->rate, 1);
    EXPECT_EQ(record->length, 25);
}

TEST_F(SetupModelTest, PerChannelRatesOfChannelsWithASensor)
{
    Reload();
    v().perChannel = true;
    v().channelRate[0] = u"2";
    v().channelUnit[0] = kRateMilliseconds;
    v().channelRate[1] = u"250";
    v().channelRate[2] = u"0";   // no sensor there: the row is disabled and not read
    // Channel 0's 2 ms becomes 500 Hz (2000 us), channel 1's 250 Hz becomes a 4000 us period, and
    // channel 2 keeps its 100 Hz.
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(record->perChannelRates, 1);
    EXPECT_EQ(record->channelRate[0], 500);
    EXPECT_EQ(record->channelPeriod[0], 2000);
    EXPECT_EQ(record->channelRate[1], 250);
    EXPECT_EQ(record->channelPeriod[1], 4000);
    EXPECT_EQ(record->channelRate[2], 100);
    // A caption shows a rate range only for a channel with a sensor maximum.
    EXPECT_EQ(model.ChannelCaption(0), u"ch[A] ( 1~500 Hz )");
    EXPECT_EQ(model.ChannelCaption(2), u"ch[C]");
    EXPECT_FALSE(model.ChannelRowEnabled(3));

    // Zero on a channel that has a sensor is refused.
    v().channelRate[1] = u"0";
    EXPECT_EQ(model.Apply(*record), text::kChannelRateOutOfRange);
}

TEST_F(SetupModelTest, TitlesAreCutToTheirField)
{
    v().title = std::u16string(31, u'a') + u"\U0001F600";   // the pair would be units 32 and 33
    ASSERT_EQ(model.Apply(*record), text::kNone);
    // The surrogate pair is dropped whole rather than split, leaving the 31 units.
    EXPECT_EQ(project::RunTitle(*record), std::u16string(31, u'a'));
    v().title.clear();
    // Applying an empty title leaves the stored title as it was.
    ASSERT_EQ(model.Apply(*record), text::kNone);
    EXPECT_EQ(project::RunTitle(*record), std::u16string(31, u'a'));
}

}  // namespace
