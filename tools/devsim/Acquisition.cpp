/*
 * Measurement turns a measure setup block into per-channel poll schedules and data frames.
 * NextTick finds the earliest poll time over the channels still owed samples. Advance takes every
 * tick due by the elapsed time, or the next batch while hurrying. Take reads each channel, applies
 * the trigger test, counts the sample and either emits a frame at once or buffers it for the sets
 * or bulk shape; Advance flushes those buffers at the end of each call. StreamRun emits fixed-size
 * stream packets every 2 ms of device time, so callers invoke Advance repeatedly with a growing
 * elapsed time and use NextDue to know when.
 */
#include "tools/devsim/Acquisition.h"

#include "devicelink/protocol/CommandFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace devsim {

namespace {

using devicelink::kChannelCount;
// Floor on every channel's interval: a zero or negative interval would make every poll fall due at
// time 0.
constexpr int64_t kMinIntervalUs = 100;
// Bounds one Advance call, so a hurrying or far-behind measurement hands back frames in batches;
// the remaining ticks go out on later calls.
constexpr int kMaxTicksPerAdvance = 2000;
// Bulk buffers are flushed once the next sample's values would take a channel past this many
// words.
constexpr size_t kBulkWordsPerFrame = 1024;

// Pairs the frame's own code with its bytes, which serves as the tag for frames the device sends
// unasked.
OutFrame Frame(uint32_t code, const std::vector<uint32_t>& payload)
{
    return OutFrame{code, devicelink::MakeFrame(code, payload)};
}

}  // namespace

bool ParseDelivery(std::string_view text, Delivery& out)
{
    // Tries each shape's name in turn; on no match `out` is left untouched.
    for (Delivery d : {Delivery::Block, Delivery::Sets, Delivery::Bulk, Delivery::Channel})
        if (text == DeliveryName(d)) {
            out = d;
            return true;
        }
    return false;
}

const char* DeliveryName(Delivery delivery)
{
    switch (delivery) {
    case Delivery::Block:
        return "block";
    case Delivery::Sets:
        return "sets";
    case Delivery::Bulk:
        return "bulk";
    case Delivery::Channel:
        return "channel";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

Measurement::Measurement(const devicelink::MeasureSetupBlock& block, Delivery delivery, bool fast)
    : block_(block), delivery_(delivery), fast_(fast), triggered_(block.kind == devicelink::kind::kTriggered)
{
    // A block holds every channel at each sample: with channels at different rates it would hand
    // the slower ones samples they never took.
    if (block.kind == devicelink::kind::kTimedPerChannel && delivery_ == Delivery::Block)
        delivery_ = Delivery::Sets;
    // A channel counts as enabled only when its byte is exactly 1; other channels keep interval 0
    // and are skipped by every later loop through the `enabled_` mask.
    for (int c = 0; c < kChannelCount; ++c) {
        if (block.enabled[c] != 1)
            continue;
        enabled_ |= 1u << c;
        const int32_t interval =
            block.kind == devicelink::kind::kTimedPerChannel ? block.channelInterval[c] : block.interval;
        // Per-channel interval for kind 17, the shared one otherwise; for example 50 µs becomes
        // 100.
        intervalUs_[c] = std::max<int64_t>(interval, kMinIntervalUs);
    }
    // Only the low four bits of the trigger word are used, and only for enabled channels; naming
    // none falls back to all enabled channels.
    triggerChannels_ = uint32_t(block.triggerWord) & 0xFu & enabled_;
    if (triggerChannels_ == 0)
        triggerChannels_ = enabled_;
}

int64_t Measurement::StampOf(int c, int64_t index) const
{
    // From the exact time of the sample: a step truncated to whole milliseconds first would let
    // the error grow with every sample (142.8 ms a sample reads 2.840 s instead of 2.856 s at 20).
    const int64_t timeUs = index * intervalUs_[c];
    // Example: at 5000 µs, index 3 stamps 15000 µs; at 20000 µs, index 3 stamps 60 ms.
    return intervalUs_[c] > 9999 ? timeUs / 1000 : timeUs;
}

bool Measurement::Finished() const
{
    // With no enabled channel there is nothing to take, so the run is done at once.
    if (enabled_ == 0)
        return true;
    // A count of 0 or less never finishes on its own.
    if (block_.count <= 0)
        return false;
    for (int c = 0; c < kChannelCount; ++c)
        if ((enabled_ >> c & 1) && taken_[c] < block_.count)
            return false;
    return true;
}

bool Measurement::NextTick(Tick& tick) const
{
    // Earliest poll, in microseconds, over channels not yet at their count; for example intervals
    // 1000 and 1500 with next indexes 3 and 2 both give 3000.
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int c = 0; c < kChannelCount; ++c)
        if ((enabled_ >> c & 1) && (block_.count <= 0 || taken_[c] < block_.count))
            best = std::min(best, next_[c] * intervalUs_[c]);
    // No channel is still owed a sample.
    if (best == std::numeric_limits<int64_t>::max())
        return false;
    tick = Tick{};
    tick.time = double(best) / 1e6;
    for (int c = 0; c < kChannelCount; ++c)
        if ((enabled_ >> c & 1) && (block_.count <= 0 || taken_[c] < block_.count)
            && next_[c] * intervalUs_[c] == best) {
            tick.channels |= 1u << c;
            tick.stamps[c] = StampOf(c, next_[c]);
        }
    return true;
}

int64_t Measurement::Tick::Stamp() const
{
    // The lowest-numbered channel in the tick supplies the single stamp of a block frame.
    for (int c = 0; c < kChannelCount; ++c)
        if (channels >> c & 1)
            return stamps[c];
    return 0;
}

double Measurement::NextDue() const
{
    Tick tick;
    if (!NextTick(tick))
        return std::numeric_limits<double>::infinity();
    // Reporting 0 while hurrying makes the caller call Advance again without waiting.
    return Hurrying() ? 0.0 : tick.time;
}

void Measurement::Advance(double elapsed, const ChannelReader& read, std::vector<OutFrame>& out)
{
    // Read once, so stalling can only change how the next call paces, not this batch.
    const bool hurry = Hurrying();
    int64_t takenBefore = 0;
    for (int64_t t : taken_)
        takenBefore += t;
    for (int i = 0; i < kMaxTicksPerAdvance; ++i) {
        Tick tick;
        // Stops at the first tick later than `elapsed`, when nothing is owed, or after
        // kMaxTicksPerAdvance ticks.
        if (!NextTick(tick) || (!hurry && tick.time > elapsed))
            break;
        Take(tick, read, out);
    }
    int64_t takenAfter = 0;
    for (int64_t t : taken_)
        takenAfter += t;
    // A trigger that never fires would otherwise keep a fast device polling without pause.
    stalled_ = takenAfter == takenBefore;
    // Partial sets and bulk buffers go out at the end of each call, so no buffered sample waits
    // for a later Advance.
    FlushSets(out);
    FlushBulk(out);
}

void Measurement::Take(const Tick& tick, const ChannelReader& read, std::vector<OutFrame>& out)
{
    // The poll index moves on before the trigger test, so polls that do not fire still advance the
    // schedule.
    for (int c = 0; c < kChannelCount; ++c)
        if (tick.channels >> c & 1)
            ++next_[c];
    // Channel frames carry up to 128 words; every other shape uses at most 8.
    const size_t maxWords = delivery_ == Delivery::Channel ? 128 : 8;
    std::vector<uint32_t> words[kChannelCount];
    for (int c = 0; c < kChannelCount; ++c)
        if (tick.channels >> c & 1)
            words[c] = read(c, tick.time, maxWords);

    // Compares each channel's first word with the one from the previous poll; the first poll only
    // records them. Channels not polled in this tick record 0.
    if (triggered_) {
        bool fire = false;
        for (int c = 0; c < kChannelCount; ++c) {
            const uint32_t first = words[c].empty() ? 0 : words[c][0];
            if (haveLast_ && (triggerChannels_ >> c & 1) && first != last_[c])
                fire = true;
            last_[c] = first;
        }
        haveLast_ = true;
        if (!fire)
            return;
    }
    // Only samples that pass the trigger count toward the block's count.
    for (int c = 0; c < kChannelCount; ++c)
        if (tick.channels >> c & 1)
            ++taken_[c];

    switch (delivery_) {
    case Delivery::Block: {
        // Word 0 is the stamp, then 8 words per channel starting at word 1 + 8c; words a channel
        // did not return stay 0.
        std::vector<uint32_t> payload(devicelink::kReadReplyWords, 0);
        payload[0] = uint32_t(tick.Stamp());
        for (int c = 0; c < kChannelCount; ++c)
            for (size_t k = 0; k < words[c].size() && k < 8; ++k)
                payload[1 + 8 * c + k] = words[c][k];
        out.push_back(Frame(devicelink::code::kMeasureBlock, payload));
        break;
    }
    case Delivery::Channel:
        for (int c = 0; c < kChannelCount; ++c) {
            if (!(tick.channels >> c & 1))
                continue;
            std::vector<uint32_t> payload(devicelink::kChannelBlockWords, 0);
            payload[0] = uint32_t(tick.stamps[c]);
            payload[1] = uint32_t(c);
            // After the stamp and the channel number come up to 128 value words; the rest stay 0.
            std::copy_n(words[c].begin(), std::min<size_t>(words[c].size(), 128), payload.begin() + 2);
            out.push_back(Frame(devicelink::code::kChannelBlock, payload));
        }
        break;
    case Delivery::Sets:
        for (int c = 0; c < kChannelCount; ++c) {
            if (!(tick.channels >> c & 1))
                continue;
            // Each sample adds n words, n being the entry count clamped to 1..8. A flush follows
            // when another sample would not fit in 16 words: n = 3 flushes after 5 samples (15
            // words), and n = 8 after 2. The flush sends every channel's buffer together.
            const size_t n = std::max<size_t>(1, std::min<size_t>(block_.entries[c], 8));
            for (size_t k = 0; k < n; ++k)
                sets_[c].push_back(k < words[c].size() ? words[c][k] : 0);
            if (sets_[c].size() + n > 16)
                FlushSets(out);
        }
        break;
    case Delivery::Bulk:
        for (int c = 0; c < kChannelCount; ++c) {
            if (!(tick.channels >> c & 1))
                continue;
            const size_t n = std::max<size_t>(1, std::min<size_t>(block_.entries[c], 8));
            for (size_t k = 0; k < n; ++k) {
                // Each value gets its sample's stamp, so the times list always has the same length
                // as the values list.
                bulkValues_[c].push_back(k < words[c].size() ? words[c][k] : 0);
                bulkTimes_[c].push_back(uint32_t(tick.stamps[c]));
            }
            // FlushBulk sends every channel's buffer, not only this channel's.
            if (bulkValues_[c].size() + n > kBulkWordsPerFrame)
                FlushBulk(out);
        }
        break;
    }
}

void Measurement::FlushSets(std::vector<OutFrame>& out)
{
    bool any = false;
    // No frame is sent when nothing is buffered.
    for (const auto& s : sets_)
        any = any || !s.empty();
    if (!any)
        return;
    std::vector<uint32_t> payload(devicelink::kSetBlocksWords, 0);
    for (int c = 0; c < kChannelCount; ++c) {
        const size_t n = std::max<size_t>(1, std::min<size_t>(block_.entries[c], 8));
        // Word c holds channel c's number of sets, for example 15 words with n = 3 give 5; the
        // channel's words start at word 4 + 16c.
        payload[size_t(c)] = uint32_t(sets_[c].size() / n);
        std::copy(sets_[c].begin(), sets_[c].end(), payload.begin() + 4 + 16 * c);
        sets_[c].clear();
    }
    out.push_back(Frame(devicelink::code::kSetBlocks, payload));
}

void Measurement::FlushBulk(std::vector<OutFrame>& out)
{
    for (int c = 0; c < kChannelCount; ++c) {
        if (bulkValues_[c].empty())
            continue;
        // Channel, value count n, n values, then n times.
        std::vector<uint32_t> payload{uint32_t(c), uint32_t(bulkValues_[c].size())};
        payload.insert(payload.end(), bulkValues_[c].begin(), bulkValues_[c].end());
        payload.insert(payload.end(), bulkTimes_[c].begin(), bulkTimes_[c].end());
        out.push_back(Frame(devicelink::code::kChannelBulk, payload));
        bulkValues_[c].clear();
        bulkTimes_[c].clear();
    }
}

StreamRun::StreamRun(uint32_t mask)
{
    // Channels are kept in ascending order, so round-robin dealing starts at the lowest channel.
    for (int c = 0; c < kChannelCount; ++c)
        if (mask >> c & 1)
            channels_.push_back(c);
}

double StreamRun::NextDue() const
{
    if (channels_.empty())
        return std::numeric_limits<double>::infinity();
    // Packet k is due at (k + 1) × 2 ms, so the first packet is due 2 ms after the start.
    return double(packets_ + 1) * kPacketSeconds;
}

void StreamRun::Advance(double elapsed, const SampleReader& read, std::vector<OutFrame>& out)
{
    // A host that fell far behind gets the newest packets, not a burst of old ones.
    const int64_t due = int64_t(std::floor(elapsed / kPacketSeconds));
    if (due - packets_ > 500)
        packets_ = due - 500;
    while (!channels_.empty() && double(packets_ + 1) * kPacketSeconds <= elapsed) {
        // Each packet spans 2 ms, so packet k starts at 2k ms.
        const int64_t baseMs = packets_ * 2;
        std::vector<uint32_t> payload(devicelink::kStreamPacketWords, 0);
        payload[0] = uint32_t(baseMs);
        for (int k = 0; k < kSamplesPerPacket; ++k) {
            // With channels {0, 2}, even k read channel 0 and odd k read channel 2.
            const int c = channels_[size_t(k) % channels_.size()];
            const uint16_t v = read(c, double(baseMs) / 1e3 + 10e-6 * k);
            // Two samples per word: even k fills the low 16 bits and odd k the high 16 bits.
            payload[1 + size_t(k) / 2] |= uint32_t(v) << (16 * (k % 2));
        }
        out.push_back(Frame(devicelink::code::kStreamPacket, payload));
        ++packets_;
    }
}

}  // namespace devsim
