/*
 * Turns a data set's requested rates and length into a plan that the logger and the channel stores
 * can hold. PlanRates first marks the special channels and normalises the mode and repeat count.
 * It then chooses between one common rate and per-channel rates. Both paths put periods on the
 * 100-microsecond grid, shorten the length (or the repeats) until every participating channel's
 * store fits, and set the sample targets. It then writes high-speed flags into the record's
 * channel copies and returns which live states must change. Callers take RequestOf before
 * PlanRates rewrites the record, so that PlanNotice can compare that request with the planned
 * record.
 */
#include "logger/measure/core/RatePlan.h"

#include <algorithm>
#include <numeric>

#include "devicelink/catalogue/SensorCatalogue.h"
#include "devicelink/protocol/Vocabulary.h"
#include "logger/measure/core/MeasureTexts.h"
#include "logger/project/ExperimentRecords.h"

namespace measure {

namespace {

// SetHighSpeedFlags compares each channel's planned rate against this value.
constexpr int32_t kFastRate = 1000;        // above it a channel samples on the high-speed path
// These defaults, in seconds, apply when the record's length is 0 or less: 10 s for per-channel
// rates and 1 s for a common rate.
constexpr int32_t kDefaultPerChannelLength = 10;
constexpr int32_t kDefaultCommonLength = 1;
constexpr int64_t kStoreEntries = project::kMaxSampleEntries;

// Negative counts become 0 and larger ones the store size, so a target never exceeds what a
// channel can hold.
int32_t ClampCount(int64_t count)
{
    return int32_t(std::clamp<int64_t>(count, 0, kStoreEntries));
}

// Recomputes both special flags from scratch on each plan, so they are reset even when no channel
// takes part. A gate-event channel whose firstConversion is 1 sets its channelSpecial entry and
// specialSensor. A channel-change-event channel whose firstConversion is 0 sets only
// specialSensor.
void MarkSpecialChannels(project::DataSetRecord& record, const PlanChannel (&channels)[project::kChannelCount])
{
    record.specialSensor = 0;
    std::fill(std::begin(record.channelSpecial), std::end(record.channelSpecial), 0);
    for (int c = 0; c < project::kChannelCount; ++c) {
        const PlanChannel& ch = channels[c];
        if (!ch.takesPart)
            continue;
        const bool gate = ch.conversionKind == devicelink::kConvertGateEvents && ch.firstConversion == 1;
        if (gate)
            record.channelSpecial[c] = 1;
        if (gate || (ch.conversionKind == devicelink::kConvertChannelChangeEvents && ch.firstConversion == 0))
            record.specialSensor = 1;
    }
}

// The length after its default, capped so that `repeats` lengths fit every channel's store.
// When not even one second of the run fits, the run keeps one second and fewer repeats.
void FitLength(project::DataSetRecord& record, int32_t defaultLength, const int32_t (&rates)[project::kChannelCount],
               const PlanChannel (&channels)[project::kChannelCount])
{
    int32_t repeats = RepeatsOf(record);
    int32_t length = record.length > 0 ? record.length : defaultLength;
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (channels[c].takesPart)
            length = std::min(length, LengthThatFits(rates[c], channels[c].valuesPerSample, repeats));
    }
    // For example, 10,000 Hz with 4 entries a sample and 100 repeats needs 4,000,000 entries a
    // second, so no length fits. The length becomes 1 and the repeats become min(100, 1,048,576 /
    // 40,000 = 26) = 26.
    if (length < 1) {
        length = 1;
        for (int c = 0; c < project::kChannelCount; ++c) {
            if (channels[c].takesPart)
                repeats = std::min(repeats, std::max(1, LengthThatFits(rates[c], channels[c].valuesPerSample, 1)));
        }
        // Only a repeat count above 1 is rewritten; a single run or a run until stopped keeps its
        // stopCount.
        if (record.stopCount > 1)
            record.stopCount = repeats;
    }
    record.length = length;
}

// PlanRates calls this only when some channel takes part, which keeps the grid, and so the base
// period, above zero.
void PlanPerChannel(project::DataSetRecord& record, const PlanChannel (&channels)[project::kChannelCount])
{
    int32_t rates[project::kChannelCount] = {};
    int32_t grid = 0;   // greatest common divisor of the periods, in steps of 100 us
    int32_t fastest = 0;
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (!channels[c].takesPart)
            continue;
        const int32_t maximum = ChannelMaximum(channels[c]);
        const int32_t period = PeriodFor(ClampRate(record.channelRate[c], maximum), maximum);
        record.channelPeriod[c] = period;
        // The stored rate is the one the grid period gives: 3000 Hz asked of a 10,000 Hz sensor
        // gets a period of 300 us and a rate of 3333 Hz.
        record.channelRate[c] = kMicroseconds / period;
        rates[c] = record.channelRate[c];
        fastest = std::max(fastest, rates[c]);
        // The base tick is the gcd of the periods: 300 us and 500 us give gcd(3, 5) = 1, so the
        // base is 100 us (10,000 Hz) with dividers 3 and 5.
        grid = std::gcd(grid, period / kPeriodStep);
    }
    const int32_t base = grid * kPeriodStep;
    record.period = base;
    record.rate = kMicroseconds / base;
    for (int c = 0; c < project::kChannelCount; ++c)
        record.channelDivider[c] = record.channelPeriod[c] / base;
    FitLength(record, kDefaultPerChannelLength, rates, channels);
    // The total target follows the fastest channel and each channel's target follows its own rate.
    // Both are multiplied by the fitted length and capped at the store size.
    record.totalTarget = ClampCount(int64_t(fastest) * record.length);
    for (int c = 0; c < project::kChannelCount; ++c)
        record.targetCount[c] = ClampCount(int64_t(record.channelRate[c]) * record.length);
}

// One rate for every channel: it must suit the slowest sensor taking part, whose maximum is
// `maximum`.
void PlanCommon(project::DataSetRecord& record, const PlanChannel (&channels)[project::kChannelCount],
                int32_t requested, int32_t maximum)
{
    record.reserved0 = 0;
    // The slowest participating sensor bounds the rate. For example, 700 Hz with a maximum of 300
    // clamps to 300, whose period rounds to 3300 us (303 Hz, too fast) and so moves up to 3400 us,
    // or 294 Hz.
    record.period = PeriodFor(ClampRate(requested, maximum), maximum);
    record.rate = kMicroseconds / record.period;
    int32_t rates[project::kChannelCount];
    std::fill(std::begin(rates), std::end(rates), record.rate);
    FitLength(record, kDefaultCommonLength, rates, channels);
    const int32_t target = ClampCount(int64_t(record.rate) * record.length);
    record.totalTarget = target;
    for (int c = 0; c < project::kChannelCount; ++c) {
        record.channelRate[c] = record.rate;
        record.targetCount[c] = target;
    }
}

// Only participating channels change. Above kFastRate, a channel outside the memory family gets
// the flag in its copy only. A memory-family channel gets the flag in both its copy and its live
// state when highSpeedCapable, and has it cleared in both otherwise. At or below kFastRate, only a
// capable memory-family channel has the flag cleared.
void SetHighSpeedFlags(project::DataSetRecord& record, const PlanChannel (&channels)[project::kChannelCount],
                       PlanOutcome& outcome)
{
    for (int c = 0; c < project::kChannelCount; ++c) {
        const PlanChannel& ch = channels[c];
        if (!ch.takesPart)
            continue;
        // This is the rate the channel actually runs at: its own in per-channel mode, the common
        // one otherwise.
        const int32_t rate = record.perChannelRates == 1 ? record.channelRate[c] : record.rate;
        const bool memoryFamily = ch.sensorFamily == devicelink::kWEepromType;
        devicelink::ChannelState copy = ToDeviceState(record.channels[c]);
        if (rate > kFastRate) {
            if (!memoryFamily) {
                copy.adcFlag = 1;
            } else if (ch.highSpeedCapable == 1) {
                copy.adcFlag = 1;
                outcome.liveHighSpeed[c] = LiveHighSpeed::Set;
            } else {
                copy.adcFlag = 0;
                outcome.liveHighSpeed[c] = LiveHighSpeed::Clear;
            }
        } else if (memoryFamily && ch.highSpeedCapable == 1) {
            copy.adcFlag = 0;
            outcome.liveHighSpeed[c] = LiveHighSpeed::Clear;
        }
        record.channels[c] = project::ToStateImage(copy);
    }
}

}  // namespace

int32_t ChannelMaximum(const PlanChannel& channel)
{
    // No catalogue record, or a maximum of 0 or less, leaves only kMaxRate as the limit.
    if (!channel.hasRecord || channel.maxRate <= 0)
        return kMaxRate;
    return std::clamp(channel.maxRate, kMinRate, kMaxRate);
}

int32_t ClampRate(int64_t rate, int32_t maximum)
{
    // The maximum is first brought into 1..kMaxRate, which keeps std::clamp's lower bound at or
    // below its upper bound.
    return int32_t(std::clamp<int64_t>(rate, kMinRate, std::clamp(maximum, kMinRate, kMaxRate)));
}

int32_t PeriodFor(int32_t rate, int32_t maximum)
{
    rate = ClampRate(rate, maximum);
    // The period is rounded down to the grid but never below one step: 10,000 Hz gives 100 us, and
    // 700 Hz gives 1,428 rounded to 1,400 us (714 Hz).
    int32_t period = std::max(kPeriodStep, kMicroseconds / rate / kPeriodStep * kPeriodStep);
    if (kMicroseconds / period > maximum)
        period += kPeriodStep;
    return period;
}

int32_t LengthThatFits(int32_t rate, int32_t valuesPerSample, int32_t repeats)
{
    // Each factor counts as at least 1 and the product is 64-bit: 1000 Hz with 2 entries and 1
    // repeat gives 1,048,576 / 2000 = 524 s.
    const int64_t perSecond = int64_t(std::max(rate, 1)) * std::max(valuesPerSample, 1) * std::max(repeats, 1);
    return int32_t(kStoreEntries / perSecond);
}

int32_t ModeOf(const project::DataSetRecord& record)
{
    return record.mode >= 0 && record.mode < project::kRunModeCount ? record.mode : project::kRunTimed;
}

int32_t RepeatsOf(const project::DataSetRecord& record)
{
    return std::clamp(record.stopCount, 1, kMaxRepeat);
}

// This must be taken before PlanRates, which rewrites these fields.
PlanRequest RequestOf(const project::DataSetRecord& record)
{
    PlanRequest asked;
    asked.rate = record.rate;
    asked.length = record.length;
    asked.perChannelRates = record.perChannelRates;
    std::copy(std::begin(record.channelRate), std::end(record.channelRate), std::begin(asked.channelRate));
    return asked;
}

std::u16string PlanNotice(const PlanRequest& asked, const project::DataSetRecord& planned,
                          const bool (&takesPart)[project::kChannelCount],
                          const std::function<std::u16string(int)>& text)
{
    std::u16string notice;
    // Each line: its text, then what it tells ("...: 209715 s").
    const auto line = [&](int id, const std::u16string& what) {
        const std::u16string said = text(id) + u" " + what;
        notice += notice.empty() ? said : u"\n" + said;
    };
    const auto number = [](int64_t value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    };
    // Only a length the user actually gave is reported; a defaulted length that was cut is not.
    if (asked.length > 0 && planned.length < asked.length)
        line(text::kLengthCut, number(planned.length) + u" s");
    if (planned.perChannelRates == 1) {
        for (int c = 0; c < project::kChannelCount; ++c) {
            // When the request asked for a common rate but the plan went per-channel, each channel
            // is compared against that common rate.
            const int32_t wanted = asked.perChannelRates == 1 ? asked.channelRate[c] : asked.rate;
            if (takesPart[c] && planned.channelRate[c] < wanted)
                line(text::kChannelRateLowered,
                     std::u16string(1, char16_t(u'A' + c)) + u" " + number(planned.channelRate[c]) + u" Hz");
        }
    } else if (planned.mode == project::kRunTimed && planned.rate < asked.rate) {
        // This is reached only for a timed run whose common planned rate is below the rate asked.
        line(text::kRateLowered, number(planned.rate) + u" Hz");
    }
    return notice;
}

PlanOutcome PlanRates(project::DataSetRecord& record, const PlanChannel (&channels)[project::kChannelCount])
{
    PlanOutcome outcome;
    MarkSpecialChannels(record, channels);
    const bool anyTakesPart = std::any_of(std::begin(channels), std::end(channels),
                                          [](const PlanChannel& ch) { return ch.takesPart; });
    if (!anyTakesPart)
        return outcome;

    record.mode = ModeOf(record);
    // A negative repeat count becomes 1; 0 is kept, and RepeatsOf counts it as one length.
    if (record.stopCount < 0)
        record.stopCount = 1;
    record.stopCount = std::min(record.stopCount, kMaxRepeat);
    const int32_t requested = ClampRate(record.rate, kMaxRate);
    int32_t slowestMaximum = kMaxRate;
    for (const PlanChannel& ch : channels) {
        if (ch.takesPart)
            slowestMaximum = std::min(slowestMaximum, ChannelMaximum(ch));
    }
    // A fast common rate that some sensor cannot follow: every channel gets its own rate, each
    // asking for the common one.
    if (requested > 1000 && slowestMaximum <= 1000 && record.perChannelRates != 1) {
        record.perChannelRates = 1;
        for (int c = 0; c < project::kChannelCount; ++c) {
            if (channels[c].takesPart)
                record.channelRate[c] = requested;
        }
    }
    // Untimed modes always use one common rate, even right after the switch above turned
    // per-channel rates on.
    if (record.mode != project::kRunTimed)
        record.perChannelRates = 0;

    if (record.perChannelRates == 1)
        PlanPerChannel(record, channels);
    else
        PlanCommon(record, channels, requested, slowestMaximum);
    // This runs last because the flags depend on the planned rates and mode.
    SetHighSpeedFlags(record, channels, outcome);
    return outcome;
}

}  // namespace measure
