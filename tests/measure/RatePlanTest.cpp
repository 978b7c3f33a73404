/*
 * Checks PlanRates, which turns a run's asked rate, length and repeats, together with what each
 * channel's sensor allows, into periods on the 100 us grid, per-channel rates and dividers, target
 * counts, lengths that fit each channel's store, and high-speed flags; ClampRate, PeriodFor and
 * PlanNotice are checked alongside. Each test builds PlanChannel entries with Sensor, fills a
 * DataSetRecord, plans and compares fields with numbers worked out by hand. PlanRates writes its
 * result back into the same record, so a second Plan in one test starts from the first plan's
 * output.
 */
#include <memory>

#include <gtest/gtest.h>

#include "logger/measure/core/RatePlan.h"
#include "logger/project/ExperimentRecords.h"

using namespace measure;

namespace {

PlanChannel Sensor(int32_t maxRate, int32_t valuesPerSample = 1)
{
    // A channel that takes part and has a sensor record; the remaining PlanChannel fields keep
    // their defaults.
    PlanChannel ch;
    ch.takesPart = true;
    ch.hasRecord = true;
    ch.maxRate = maxRate;
    ch.valuesPerSample = valuesPerSample;
    return ch;
}

class RatePlanTest : public ::testing::Test {
protected:
    RatePlanTest()
    {
        // Default ask: 5 Hz for 30 s, one pass.
        record->rate = 5;
        record->length = 30;
        record->stopCount = 1;
    }
    // Plans in place: the record's fields are overwritten with the plan.
    PlanOutcome Plan() { return PlanRates(*record, channels); }

    std::unique_ptr<project::DataSetRecord> record = std::make_unique<project::DataSetRecord>();
    PlanChannel channels[project::kChannelCount];
};

TEST_F(RatePlanTest, CommonPlanAtFiveHertzForThirtySeconds)
{
    channels[0] = Sensor(100);
    channels[1] = Sensor(100);
    Plan();
    EXPECT_EQ(record->perChannelRates, 0);
    // 5 Hz is a period of 1,000,000 / 5 = 200000 us, and 5 x 30 = 150 samples; the loop checks all
    // four channels, not only the two taking part.
    EXPECT_EQ(record->period, 200000);
    EXPECT_EQ(record->rate, 5);
    EXPECT_EQ(record->length, 30);
    EXPECT_EQ(record->totalTarget, 150);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(record->targetCount[c], 150);
        EXPECT_EQ(record->channelRate[c], 5);
    }
}

TEST_F(RatePlanTest, FastCommonRateASlowSensorCannotFollowBecomesPerChannel)
{
    record->rate = 2000;
    record->length = 10;
    channels[0] = Sensor(500);
    channels[1] = Sensor(10000);
    Plan();
    // Channel 0 cannot follow 2000 Hz, so the plan splits: channel 0 runs at 500 Hz (2000 us) and
    // channel 1 keeps 2000 Hz (500 us). The base period is 500 us, the dividers 2000 / 500 = 4 and
    // 500 / 500 = 1, and over 10 s the targets are 5000 and 20000; totalTarget takes the larger.
    EXPECT_EQ(record->perChannelRates, 1);
    EXPECT_EQ(record->channelRate[0], 500);
    EXPECT_EQ(record->channelPeriod[0], 2000);
    EXPECT_EQ(record->channelRate[1], 2000);
    EXPECT_EQ(record->channelPeriod[1], 500);
    EXPECT_EQ(record->period, 500);
    EXPECT_EQ(record->channelDivider[0], 4);
    EXPECT_EQ(record->channelDivider[1], 1);
    EXPECT_EQ(record->targetCount[0], 5000);
    EXPECT_EQ(record->targetCount[1], 20000);
    EXPECT_EQ(record->totalTarget, 20000);
}

TEST_F(RatePlanTest, PerChannelPeriodsFloorToTheGridAndShareABase)
{
    record->perChannelRates = 1;
    record->channelRate[0] = 300;
    record->channelRate[2] = 700;
    channels[0] = Sensor(10000);
    channels[2] = Sensor(10000);
    Plan();
    // 300 Hz is 3333.3 us, floored to 3300 us, which is 303 Hz; 700 Hz is 1428.6 us, floored to
    // 1400 us, which is 714 Hz. Both periods are multiples of a 100 us base, i.e. 10000 Hz, with
    // dividers 3300 / 100 = 33 and 1400 / 100 = 14.
    EXPECT_EQ(record->channelPeriod[0], 3300);
    EXPECT_EQ(record->channelPeriod[2], 1400);
    EXPECT_EQ(record->channelRate[0], 303);
    EXPECT_EQ(record->channelRate[2], 714);
    EXPECT_EQ(record->period, 100);
    EXPECT_EQ(record->rate, 10000);
    EXPECT_EQ(record->channelDivider[0], 33);
    EXPECT_EQ(record->channelDivider[2], 14);
}

// Flooring the period samples faster than asked: at the sensor's maximum that is too fast.
TEST_F(RatePlanTest, PeriodRoundsUpWhenFlooringWouldPassTheMaximum)
{
    struct Case {
        int32_t requested, maximum, period;
    };
    // 300 Hz floors to 3300 us, 303 Hz, above a 300 Hz maximum, so it rounds up to 3400 us; with a
    // maximum of 303 the 3300 us stands. 9000 Hz floors to 100 us, 10000 Hz, so it becomes 200 us.
    // 20000 Hz is first clamped to 10000; 0 and -5 clamp to 1 Hz, 1000000 us. 700 Hz floors to
    // 1400 us, 714 Hz, so it rounds up to 1500 us.
    const Case cases[] = {{300, 300, 3400}, {300, 303, 3300}, {9000, 9000, 200}, {10000, 10000, 100},
                          {20000, 10000, 100}, {0, 100, 1000000}, {-5, 100, 1000000}, {700, 700, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const int32_t rate = ClampRate(c.requested, c.maximum);
        const int32_t period = PeriodFor(rate, c.maximum);
        EXPECT_EQ(period, c.period);
        // Whatever the case, the period lies on the grid and its rate stays between 1 Hz and the
        // maximum.
        EXPECT_EQ(period % kPeriodStep, 0);
        EXPECT_LE(kMicroseconds / period, c.maximum);
        EXPECT_GE(kMicroseconds / period, 1);
    }
}

// Every planned rate within 1 Hz and each channel's maximum, whatever was asked.
TEST_F(RatePlanTest, EveryPlannedRateLiesWithinItsMaximum)
{
    const int32_t requests[] = {-100, 0, 1, 7, 299, 300, 333, 999, 1001, 4999, 10000, 10001, 1 << 30};
    // A maximum of 0 sets no limit of its own; the checks below fall back to kMaxRate for it.
    const int32_t maxima[] = {50, 300, 1000, 9000, 0};
    for (int32_t perChannel : {0, 1}) {
        for (int32_t requested : requests) {
            for (int32_t maximum : maxima) {
                SCOPED_TRACE(testing::Message() << perChannel << " " << requested << " " << maximum);
                auto r = std::make_unique<project::DataSetRecord>();
                r->rate = requested;
                r->perChannelRates = perChannel;
                r->length = 5;
                r->stopCount = 1;
                PlanChannel chs[project::kChannelCount];
                chs[0] = Sensor(maximum);
                // Channel 1 is a fast sensor with three values a sample, planned alongside channel
                // 0 at each maximum.
                chs[1] = Sensor(10000, 3);
                for (int c = 0; c < 2; ++c)
                    r->channelRate[c] = requested;
                PlanRates(*r, chs);
                const int32_t limit0 = maximum > 0 ? maximum : kMaxRate;
                // The rate to check depends on whether the plan ended per-channel, which can
                // differ from what was asked.
                const int32_t rate0 = r->perChannelRates == 1 ? r->channelRate[0] : r->rate;
                const int32_t rate1 = r->perChannelRates == 1 ? r->channelRate[1] : r->rate;
                EXPECT_GE(rate0, 1);
                EXPECT_LE(rate0, limit0);
                EXPECT_GE(rate1, 1);
                EXPECT_LE(rate1, kMaxRate);
                EXPECT_GE(r->period, kPeriodStep);
            }
        }
    }
}

// The cap takes the channel whose store fills first, which need not be the fastest.
TEST_F(RatePlanTest, LengthCapFitsEveryChannelsStore)
{
    record->perChannelRates = 1;
    record->length = 1000;
    record->channelRate[0] = 1000;   // 1 entry a sample: 1,000 entries a second
    record->channelRate[1] = 500;    // 8 entries a sample: 4,000 entries a second
    channels[0] = Sensor(10000, 1);
    channels[1] = Sensor(10000, 8);
    Plan();
    // Channel 1 is slower but fills first: 0x100000 / 4000 = 262 s, against 1048 s for channel 0,
    // so the length is cut to 262.
    EXPECT_EQ(record->length, 0x100000 / (500 * 8));
    for (int c = 0; c < 2; ++c)
        EXPECT_LE(int64_t(record->targetCount[c]) * channels[c].valuesPerSample, 0x100000);
}

TEST_F(RatePlanTest, RepeatedAndContinuousRunsFitTheirStore)
{
    struct Case {
        int32_t stopCount, length, expectedLength, expectedStop;
    };
    // 10 kHz, 2 entries a sample: 20,000 entries a second.
    const Case cases[] = {{1, 100, 52, 1}, {4, 100, 13, 4}, {0, 100, 52, 0}, {100, 100, 1, 52}, {-3, 10, 10, 1},
                          {500, 1, 1, 52}};
    // One pass fits 0x100000 / 20000 = 52 s; four repeats share it, 13 s each. Continuous (0)
    // keeps 52 s and a stop count of 0. 100 or 500 repeats cannot fit even at 1 s, so the length
    // drops to 1 and the repeats to 52. A negative count becomes 1, and 10 s fits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopCount);
        auto r = std::make_unique<project::DataSetRecord>();
        r->rate = 10000;
        r->length = c.length;
        r->stopCount = c.stopCount;
        PlanChannel chs[project::kChannelCount];
        chs[3] = Sensor(10000, 2);
        PlanRates(*r, chs);
        EXPECT_EQ(r->length, c.expectedLength);
        EXPECT_EQ(r->stopCount, c.expectedStop);
        // The store check counts every repeat: target x 2 entries x repeats.
        EXPECT_LE(int64_t(r->targetCount[3]) * 2 * RepeatsOf(*r), 0x100000);
    }
}

TEST_F(RatePlanTest, ZeroLengthsTakeTheirDefaults)
{
    channels[0] = Sensor(100);
    record->length = 0;
    Plan();
    // A zero length becomes 1 s on the common path and 10 s on the per-channel path, where 10 Hz x
    // 10 gives 100 samples. The record is reset to 0 in between because the first plan wrote 1
    // back.
    EXPECT_EQ(record->length, 1);
    record->length = 0;
    record->perChannelRates = 1;
    record->channelRate[0] = 10;
    Plan();
    EXPECT_EQ(record->length, 10);
    EXPECT_EQ(record->targetCount[0], 100);
}

TEST_F(RatePlanTest, NonTimedModesPlanOneCommonRateAndStoredModesAreBounded)
{
    channels[0] = Sensor(10000);
    // Mode 1 drops the per-channel choice and counts 25 samples at 1 Hz.
    record->mode = 1;
    record->perChannelRates = 1;
    record->rate = 1;
    record->length = 25;
    Plan();
    EXPECT_EQ(record->perChannelRates, 0);
    EXPECT_EQ(record->rate, 1);
    EXPECT_EQ(record->targetCount[0], 25);
    // A mode out of range, such as 77, is reset to 0.
    record->mode = 77;
    Plan();
    EXPECT_EQ(record->mode, 0);
}

TEST_F(RatePlanTest, ChannelsWithoutRecordsAndChannelsNotTakingPart)
{
    // A missing record asks for no limit beyond the plan's own.
    PlanChannel unknown;
    // takesPart is set explicitly; hasRecord and maxRate keep their defaults.
    unknown.takesPart = true;
    channels[1] = unknown;
    record->rate = 20000;
    Plan();
    // With no record the only limit is the plan's own ceiling: 20000 Hz asked becomes 10000.
    EXPECT_EQ(record->rate, 10000);
    // Garbage rates of channels that do not take part overflow nothing.
    auto r = std::make_unique<project::DataSetRecord>();
    r->perChannelRates = 1;
    r->length = 1000;
    r->channelRate[0] = 100;
    // Channel 2 does not take part yet carries extreme values; its target must still land within
    // 0..0x100000.
    r->channelRate[2] = INT32_MAX;
    r->channelPeriod[2] = -7;
    PlanChannel chs[project::kChannelCount];
    chs[0] = Sensor(100);
    PlanRates(*r, chs);
    EXPECT_GE(r->targetCount[2], 0);
    EXPECT_LE(r->targetCount[2], 0x100000);
}

TEST_F(RatePlanTest, NoChannelTakingPartLeavesTheSetUp)
{
    record->rate = 1234;
    record->length = 0;
    // With no channel taking part nothing is planned: even a zero length stays 0 instead of taking
    // its default.
    Plan();
    EXPECT_EQ(record->rate, 1234);
    EXPECT_EQ(record->length, 0);
}

TEST_F(RatePlanTest, SpecialSensorAndHighSpeedFlags)
{
    record->rate = 2000;
    channels[0] = Sensor(10000);
    // The test expects conversionKind 21 with firstConversion 1 to mark channel 0 as special in
    // both specialSensor and channelSpecial.
    channels[0].conversionKind = 21;
    channels[0].firstConversion = 1;
    channels[1] = Sensor(10000);
    channels[1].sensorFamily = 6;
    channels[1].highSpeedCapable = 1;
    channels[2] = Sensor(10000);
    channels[2].sensorFamily = 6;
    channels[2].highSpeedCapable = 0;
    // At 2000 Hz channels 0 and 1 get adcFlag 1, while channel 2, a family 6 sensor that is not
    // high-speed capable, gets 0. The live state is Set for channel 1, Clear for channel 2 and
    // Keep for channel 3.
    const PlanOutcome out = Plan();
    EXPECT_EQ(record->specialSensor, 1);
    EXPECT_EQ(record->channelSpecial[0], 1);
    EXPECT_EQ(ToDeviceState(record->channels[0]).adcFlag, 1);
    EXPECT_EQ(ToDeviceState(record->channels[1]).adcFlag, 1);
    EXPECT_EQ(out.liveHighSpeed[1], LiveHighSpeed::Set);
    EXPECT_EQ(ToDeviceState(record->channels[2]).adcFlag, 0);
    EXPECT_EQ(out.liveHighSpeed[2], LiveHighSpeed::Clear);
    EXPECT_EQ(out.liveHighSpeed[3], LiveHighSpeed::Keep);

    // At 100 Hz the capable channel's flag is cleared again and its live state is Clear, while
    // channel 0 is left at Keep.
    record->rate = 100;
    const PlanOutcome slow = Plan();
    EXPECT_EQ(ToDeviceState(record->channels[1]).adcFlag, 0);
    EXPECT_EQ(slow.liveHighSpeed[1], LiveHighSpeed::Clear);
    EXPECT_EQ(slow.liveHighSpeed[0], LiveHighSpeed::Keep);
}

// 1000 Hz is the last rate of the ordinary path: the switch to per-channel rates and the
// high-speed flag both begin above it.
TEST_F(RatePlanTest, TheThousandHertzBoundary)
{
    const struct {
        int32_t requested, slowest, perChannel;
    } switches[] = {{1000, 500, 0}, {1001, 500, 1}, {2000, 1000, 1}, {2000, 1001, 0}};
    for (const auto& c : switches) {
        SCOPED_TRACE(testing::Message() << c.requested << " Hz asked, slowest " << c.slowest);
        auto r = std::make_unique<project::DataSetRecord>();
        r->rate = c.requested;
        r->length = 10;
        PlanChannel chs[project::kChannelCount];
        chs[0] = Sensor(c.slowest);
        chs[1] = Sensor(10000);
        PlanRates(*r, chs);
        EXPECT_EQ(r->perChannelRates, c.perChannel);
    }

    const struct {
        int32_t requested, planned, flag;
        LiveHighSpeed live;
    } flags[] = {{1000, 1000, 0, LiveHighSpeed::Clear}, {1001, 1111, 1, LiveHighSpeed::Set}};
    for (const auto& c : flags) {
        SCOPED_TRACE(c.requested);
        auto r = std::make_unique<project::DataSetRecord>();
        r->rate = c.requested;
        r->length = 10;
        PlanChannel chs[project::kChannelCount];
        chs[0] = Sensor(10000);
        chs[1] = Sensor(10000);
        chs[1].sensorFamily = 6;
        chs[1].highSpeedCapable = 1;
        const PlanOutcome out = PlanRates(*r, chs);
        EXPECT_EQ(r->rate, c.planned);
        EXPECT_EQ(ToDeviceState(r->channels[0]).adcFlag, c.flag);
        EXPECT_EQ(ToDeviceState(r->channels[1]).adcFlag, c.flag);
        EXPECT_EQ(out.liveHighSpeed[1], c.live);
    }
}

}  // namespace

// What the plan bounded is told with its numbers; what the grid moves up (300 to 303 Hz), or a
// channel not taking part, is not. A fast common rate turned per-channel is each channel's ask.
TEST_F(RatePlanTest, NoticeTellsACutLengthAndLoweredRates)
{
    // Turns a text id into its offset from 2830 as a digit and a colon, so the expected strings
    // show which text was picked without real wording.
    const auto text = [](int id) { return std::u16string(1, char16_t(u'0' + id - 2830)) + u":"; };
    const bool parts[4] = {true, true, false, false};
    channels[0] = Sensor(100);
    channels[1] = Sensor(10000);
    const auto planned = [&] {
        // The ask is taken before planning, because Plan overwrites the record that the notice
        // compares it with.
        const PlanRequest asked = RequestOf(*record);
        Plan();
        return PlanNotice(asked, *record, parts, text);
    };
    record->length = 1048576;
    // 5 Hz x 1048576 s overfills the store, so the length is cut to 0x100000 / 5 = 209715 s.
    EXPECT_EQ(planned(), u"5: 209715 s");
    record->length = 10;
    record->rate = 500;
    // 500 Hz is at or below 1000 Hz, so the plan stays common, and channel 0's 100 Hz maximum
    // lowers it.
    EXPECT_EQ(planned(), u"7: 100 Hz");
    record->perChannelRates = 1;
    record->channelRate[0] = 500;
    record->channelRate[1] = 300;
    record->channelRate[2] = 900;
    // Only channel A is told: channel 1 rising from 300 to 303 Hz on the grid is not a bound, and
    // channel 2 does not take part.
    EXPECT_EQ(planned(), u"6: A 100 Hz");
    record->perChannelRates = 0;
    record->rate = 2000;
    // A common 2000 Hz turns per-channel; channel 1 keeps 2000 Hz (500 us, exact on the grid), so
    // again only A's 100 Hz is told.
    EXPECT_EQ(planned(), u"6: A 100 Hz");
    // Planning the already planned record asks for what it gets, so nothing is told.
    EXPECT_EQ(planned(), u"");
}
