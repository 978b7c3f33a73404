/*
 * Copies each recorded channel's newly arrived whole samples from the sensor's acquisition arrays
 * into the data set's sample arrays, converts them in chunks, and appends the results to the
 * chart's series. Begin resets every channel and then fills in each recorded channel's state,
 * entry layout, empty-bus pattern and goal from the data set record. TakeNew runs on every wake-up
 * and passes each connected, unfinished channel to TakeChannel. Progress is kept per channel in
 * channels_: lastDriverCount marks where reading stopped in the driver's array, while entries and
 * points mark where writing stopped in the sample arrays and the series.
 */
#include "logger/measure/core/SampleIntake.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "logger/measure/core/RatePlan.h"
#include "logger/project/ExperimentRecords.h"

namespace measure {

namespace {

// Each channel's sample-array capacity in raw entries; both the goal and every copy are capped by
// it.
constexpr int32_t kStoreEntries = project::kMaxSampleEntries;

// The product is formed in double; NaN or infinity gives 0, and the result is clamped to the int32
// range and then truncated, so 2.5 s gives 2500 and 0.0019 s gives 1.
int32_t Milliseconds(float seconds)
{
    const double ms = double(seconds) * 1000.0;
    if (!std::isfinite(ms))
        return 0;
    return int32_t(std::clamp(ms, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

// The work buffers hold one chunk: values_ and times_ take up to kMaxSubValues outputs per sample,
// and subValues_ and subTimes_ take one output per sample.
SampleIntake::SampleIntake(RunSensor& sensor, RunChart& chart, project::SampleArrays& samples)
    : sensor_(sensor), chart_(chart), samples_(samples),
      values_(size_t(kChunk) * kMaxSubValues), times_(size_t(kChunk) * kMaxSubValues),
      subValues_(size_t(kChunk)), subTimes_(size_t(kChunk))
{
}

void SampleIntake::Clear()
{
    for (IntakeChannel& ch : channels_)
        ch = IntakeChannel{};
}

void SampleIntake::Begin(const project::DataSetRecord& record)
{
    // Clearing first means channels missing from this record stay unrecorded and keep no counts
    // from an earlier run.
    Clear();
    const int64_t repeats = RepeatsOf(record);
    for (int c = 0; c < project::kChannelCount; ++c) {
        // A channel takes part only when its flag is exactly 1.
        if (record.channelRecorded[c] != 1)
            continue;
        IntakeChannel& ch = channels_[c];
        ch.recorded = true;
        ch.state = ToDeviceState(record.channels[c]);
        const devicelink::SensorAccessRecord* access = sensor_.FindRecord(ch.state);
        ch.valuesPerSample = ValuesPerSample(access);
        ch.subValues = SubValueCount(ch.state, access);
        ch.eventKind = IsEventKind(ch.state.conversionKind);
        if (access) {
            // Clamping the width to 1..4 bytes keeps the shift below 32 bits, and 4 is handled
            // apart because 1u << 32 is undefined; for example, 2 bytes gives 0xFFFF before
            // masking.
            const int32_t width = std::clamp(access->byteCount, 1, 4);
            const uint32_t allOnes = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
            // The bound keeps emptyBus in range; an entry whose readMask is 0 stays 0 and can
            // never match an empty read.
            for (int k = 0; k < std::min(ch.valuesPerSample, devicelink::kRegisterEntries); ++k)
                ch.emptyBus[k] = allOnes & uint32_t(access->readMask[k]);
        }
        // A goal exists only when the record has a stop count; for example, target 500 with 3
        // repeats gives 1500, capped at the store size.
        if (record.stopCount != 0) {
            const int64_t target = std::clamp(record.targetCount[c], 1, kStoreEntries);
            ch.goal = int32_t(std::min<int64_t>(target * repeats, kStoreEntries));
        }
    }
}

bool SampleIntake::TakeNew(int32_t mode, int32_t* elapsedMs)
{
    bool added = false;
    for (int c = 0; c < project::kChannelCount; ++c) {
        IntakeChannel& ch = channels_[c];
        // A channel unplugged during the run keeps what it recorded and takes no more.
        if (!ch.recorded || ch.finished || !sensor_.IsConnected(c))
            continue;
        TakeChannel(c, ch, mode, elapsedMs, &added);
    }
    return added;
}

void SampleIntake::TakeChannel(int c, IntakeChannel& ch, int32_t mode, int32_t* elapsedMs, bool* added)
{
    // With no sensor or an invalid channel the arrays are unbound and nothing is taken.
    const AcquisitionArrays arrays = sensor_.Arrays(c);
    if (!arrays.Bound())
        return;
    // Read once: the driver may be writing the next entries meanwhile.
    const int32_t count = std::clamp(arrays.count->load(std::memory_order_acquire), 0, arrays.capacity);
    if (count == ch.lastDriverCount)
        return;
    // Example: lastDriverCount 9 and count 4 means the driver restarted, so reading begins again
    // at 0.
    int32_t from = std::clamp(ch.lastDriverCount, 0, arrays.capacity);
    // The driver started its count again: what it holds now is new, from its start.
    if (count < from)
        from = 0;
    const int32_t n = ch.valuesPerSample;
    // Only whole samples are taken: with n = 3, from = 0 and count = 10, 3 samples (9 entries) are
    // taken, and the tenth entry waits for the next wake-up.
    int32_t samples = (count - from) / n;
    samples = std::min(samples, (kStoreEntries - ch.entries) / n);
    if (ch.goal > 0)
        samples = std::min(samples, ch.goal - ch.Samples());
    // This is set before the early return so a detected restart is remembered even when no whole
    // sample is ready yet.
    ch.lastDriverCount = from;
    if (samples <= 0)
        return;

    // Whole samples only: a sample's last entries may still be on their way.
    const int32_t entries = samples * n;
    uint32_t* rawValues = samples_.rawValues[c] + ch.entries;
    int32_t* rawTimes = samples_.rawTimes[c] + ch.entries;
    std::memcpy(rawValues, arrays.values + from, size_t(entries) * sizeof(uint32_t));
    std::memcpy(rawTimes, arrays.times + from, size_t(entries) * sizeof(int32_t));
    // Conversion reads the copy in the sample arrays, not the driver's array, and times are offset
    // by the channel's first stored raw time.
    const int32_t points = ConvertIntoSeries(c, ch.state, ch.subValues, n, rawValues, rawTimes, samples,
                                             samples_.rawTimes[c][0], ch.points, &ch);
    ch.points += points;
    ch.entries += entries;
    for (int s = 0; s < ch.subValues; ++s)
        chart_.ShowSeries(c + kSeriesPerSubValue * s, true);
    ch.lastDriverCount = from + entries;

    // The store counts as full once less than one sample fits, for example 2 entries left with n =
    // 3.
    if (kStoreEntries - ch.entries < n) {
        ch.storeFull = true;
        ch.finished = true;
    }
    // Event kinds complete by their events or, when the events are fewer, by their samples.
    if (ch.goal > 0 && (ch.Samples() >= ch.goal || (ch.eventKind && ch.points >= ch.goal)))
        ch.finished = true;
    // Only event kinds and timed or manual runs move the elapsed time; other modes leave
    // *elapsedMs untouched.
    if (points > 0) {
        *added = true;
        if (ch.haveNewest && (ch.eventKind || mode == project::kRunTimed || mode == project::kRunManual))
            *elapsedMs = Milliseconds(ch.newestTime);
    }
}

// Example of the interleaved path with k = 2, batch 3 and produced 6: [a0 b0 a1 b1 a2 b2] gives
// series 0 a0 a1 a2 and series 1 b0 b1 b2, the newest time comes from times_[4], and position
// advances by 3.
int32_t SampleIntake::ConvertIntoSeries(int channel, const devicelink::ChannelState& state, int32_t subValues,
                                        int32_t valuesPerSample, const uint32_t* raw, const int32_t* times,
                                        int32_t samples, int32_t timeOffset, int32_t position,
                                        IntakeChannel* newest)
{
    const int32_t k = std::clamp(subValues, 1, kMaxSubValues);
    const int32_t n = std::max(valuesPerSample, 1);
    const int32_t first = position;
    for (int32_t done = 0; done < samples;) {
        const int32_t batch = std::min(kChunk, samples - done);
        int32_t produced = 0;
        sensor_.Convert(channel, state, batch, reinterpret_cast<const int32_t*>(raw) + int64_t(done) * n,
                        times + int64_t(done) * n, values_.data(), times_.data(), timeOffset, &produced);
        // Clamping keeps a reported count from reaching past the work buffers.
        produced = std::clamp(produced, 0, batch * kMaxSubValues);
        done += batch;
        // A chunk with no output still counts as done but does not move position.
        if (produced == 0)
            continue;
        int32_t points = produced;
        // Any other output count, as event kinds may give, takes the single-output path.
        if (k > 1 && produced == batch * k) {
            // One conversion gave every output of each sample, side by side.
            points = batch;
            for (int s = 0; s < k; ++s) {
                for (int32_t j = 0; j < batch; ++j) {
                    subValues_[size_t(j)] = values_[size_t(j * k + s)];
                    subTimes_[size_t(j)] = times_[size_t(j * k + s)];
                }
                chart_.AppendSeriesData(channel + kSeriesPerSubValue * s, batch, subValues_.data(), subTimes_.data(),
                                        position);
                if (newest)
                    newest->newestValues[s] = subValues_[size_t(batch - 1)];
            }
            if (newest)
                newest->newestTime = times_[size_t((batch - 1) * k)];
        } else {
            // A single-output conversion: every sub-value shows it.
            for (int s = 0; s < k; ++s) {
                chart_.AppendSeriesData(channel + kSeriesPerSubValue * s, produced, values_.data(), times_.data(),
                                        position);
                if (newest)
                    newest->newestValues[s] = values_[size_t(produced - 1)];
            }
            if (newest)
                newest->newestTime = times_[size_t(produced - 1)];
        }
        if (newest)
            newest->haveNewest = true;
        position += points;
    }
    return position - first;
}

// Works backwards from the newest sample and stops at the first entry that differs from the
// pattern, or whose pattern is 0; lastDriverCount is left alone.
int32_t SampleIntake::DropReadsAfterLoss(int c)
{
    IntakeChannel& ch = channels_[c];
    const int32_t n = ch.valuesPerSample;
    // emptyBus only covers kRegisterEntries entries, so wider samples are never trimmed.
    if (!ch.recorded || n > devicelink::kRegisterEntries)
        return 0;
    const auto emptyRead = [&](const uint32_t* sample) {
        for (int32_t k = 0; k < n; ++k) {
            if (ch.emptyBus[k] == 0 || sample[k] != ch.emptyBus[k])
                return false;
        }
        return true;
    };
    int32_t dropped = 0;
    // The entries >= n check stops the walk from reading before the start of the array.
    while (ch.entries >= n && emptyRead(samples_.rawValues[c] + ch.entries - n)) {
        ch.entries -= n;
        ++dropped;
    }
    // Only non-event kinds lose one point per sample, since for event kinds points do not follow
    // samples.
    if (dropped > 0 && !ch.eventKind)
        ch.points = std::max(ch.points - dropped, 0);
    return dropped;
}

bool SampleIntake::AllFinished() const
{
    for (int c = 0; c < project::kChannelCount; ++c) {
        const IntakeChannel& ch = channels_[c];
        // A channel that has disconnected never holds up completion.
        if (ch.recorded && sensor_.IsConnected(c) && !ch.finished)
            return false;
    }
    return true;
}

bool SampleIntake::AnyStoreFull() const
{
    return std::any_of(std::begin(channels_), std::end(channels_),
                       [](const IntakeChannel& ch) { return ch.recorded && ch.storeFull; });
}

bool SampleIntake::AnyEntries() const
{
    return std::any_of(std::begin(channels_), std::end(channels_),
                       [](const IntakeChannel& ch) { return ch.recorded && ch.entries > 0; });
}

}  // namespace measure
