/*
 * Turns stream packets into channel data on the streaming thread. AddPacket copies each newer
 * packet's samples, with derived times, into the dealer's own store. DealRound hands each packet's
 * samples round-robin to the enabled channels, writing into the descriptor's per-channel rings
 * and, in gap mode, into the host arrays. Begin must run before a stream's first round, and
 * BeginRound before each round's AddPacket calls, since the store refills from 0. In gap mode the
 * point index advances at most once per pass over the enabled channels, and a trigger stream keeps
 * reusing its first points until a jump marks it ready.
 */
#include "devicelink/link/StreamDealer.h"

#include <algorithm>

namespace devicelink {

namespace {

// AddPacket appends only at a count of at most this, so a packet of up to 401 samples still fits
// in the store. Above it the store restarts at 0, overwriting the round's earlier samples.
constexpr int kStoreRestartAbove = kStreamStoreSamples - 401;
// A change of more than this many counts between a channel's successive samples counts as a jump.
constexpr uint32_t kJumpCounts = 500;
// Without a jump, a new point starts once more than this many microseconds have passed since the
// last advance.
constexpr uint32_t kTimeStepUs = 1000;
// Before the trigger, an index past this restarts at 0.
constexpr uint32_t kPreTriggerLast = 10;

}  // namespace

StreamDealer::StreamDealer()
    : values_(new uint16_t[kStreamStoreSamples]), times_(new int32_t[kStreamStoreSamples])
{
}

void StreamDealer::Begin(const StreamDescriptor& descriptor, const MeasureSetupHost& host,
                         const MeasureSetupBlock& block)
{
    desc_ = descriptor;
    host_ = host;
    streamCount_ = 0;
    lastSequence_ = 0;
    haveSequence_ = false;
    lostPackets_.store(0, std::memory_order_relaxed);
    // Both stream kinds record gap points; only the trigger kind starts unready and waits for a
    // jump.
    gapMode_ = desc_.kind == kind::kStreamGap || desc_.kind == kind::kStreamTrigger;
    ready_ = desc_.kind != kind::kStreamTrigger;
    advance_ = 0;
    lastAdvance_ = 0;
    base_ = 0;
    baseSet_ = false;
    blocksSinceEvent_ = 0;
    gapIndex_ = 0;
    enabledCount_ = 0;
    // The smallest capacity among enabled channels with bound host arrays. With none it is
    // UINT32_MAX, so no restart comes from the limit.
    gapLimit_ = UINT32_MAX;
    for (int c = 0; c < kChannelCount; ++c) {
        haveLast_[c] = false;
        last_[c] = 0;
        // A negative capacity counts as 0, so that channel takes no gap points.
        hostCapacity_[c] = std::max(block.capacity[c], 0);
        if (desc_.enabled[c] == 1) {
            enabledChannels_[enabledCount_++] = c;
            if (host_.ChannelBound(c))
                gapLimit_ = std::min(gapLimit_, uint32_t(hostCapacity_[c]));
        }
    }
}

void StreamDealer::AddPacket(const StreamPacket& packet)
{
    if (packet.sequenced) {
        // Sequenced packets no newer than the last one taken are ignored, duplicates included. For
        // example, after sequence 7, a packet numbered 10 counts 2 as lost.
        if (packet.sequence <= lastSequence_)
            return;
        // Numbers skipped since the last packet taken are packets the logger sent and we lost.
        if (haveSequence_ && packet.sequence - lastSequence_ > 1)
            lostPackets_.fetch_add(packet.sequence - lastSequence_ - 1, std::memory_order_relaxed);
        haveSequence_ = true;
        lastSequence_ = packet.sequence;
    }
    lastTimeBaseMs_ = packet.timeBaseMs;
    if (streamCount_ > kStoreRestartAbove)
        streamCount_ = 0;
    // Milliseconds to microseconds wraps in 32 bits, as the logger's own clock does.
    const uint32_t base = packet.timeBaseMs * 1000u;
    for (int k = 0; k < kStreamPacketSamples; ++k) {
        values_[streamCount_ + k] = packet.samples[k];
        // Samples within a packet are 10 µs apart: with a time base of 5 ms, sample 3 is stamped
        // 5030 µs.
        times_[streamCount_ + k] = int32_t(base + 10u * uint32_t(k));
    }
    streamCount_ += kStreamPacketSamples;
}

void StreamDealer::DealSample(int c, uint16_t value, int32_t time)
{
    // The descriptor's counter serves as both the write position and the count a consumer reads.
    std::atomic<int32_t>* cell = desc_.counts[c];
    if (cell && desc_.values[c] && desc_.times[c] && desc_.channelCapacity[c] > 0) {
        int32_t at = cell->load(std::memory_order_relaxed);
        // An out-of-range position wraps to 0, so a full ring is overwritten from its start.
        if (at < 0 || at >= desc_.channelCapacity[c])
            at = 0;
        desc_.values[c][at] = value;
        desc_.times[c][at] = time;
        // Stored with release after the value and time, so a reader that acquires the count sees
        // both.
        cell->store(at + 1, std::memory_order_release);
    }
    if (gapMode_)
        RecordGapPoint(c, value, time);
}

void StreamDealer::RecordGapPoint(int c, uint16_t value, int32_t time)
{
    if (!host_.ChannelBound(c))
        return;
    // Reaching the smallest bound capacity restarts every channel at index 0, which keeps all
    // channels on the same index.
    if (gapIndex_ >= gapLimit_)
        RestartGapIndex();
    // Reached only when this channel's capacity is 0.
    if (gapIndex_ >= uint32_t(hostCapacity_[c]))
        return;
    // The base is taken once when index 0 starts, not at every sample that lands there: taken
    // anew each time, the time since it stays 0 and a steady signal would never earn a point.
    if (gapIndex_ == 0 && !baseSet_) {
        base_ = uint32_t(time);
        lastAdvance_ = 0;
        baseSet_ = true;
    }
    // Unsigned subtraction stays correct across a wrap of the 32-bit microsecond clock.
    const uint32_t since = uint32_t(time) - base_;
    if (!haveLast_[c]) {
        last_[c] = value;
        haveLast_[c] = true;
    }
    // Unsigned arithmetic makes this true for a change of more than 500 either way. With last
    // 1000, value 1600 or 400 is a jump, while 1400 is not. A jump also marks a trigger stream
    // ready; otherwise more than 1000 µs since the last advance starts a new point.
    if (last_[c] - value + kJumpCounts > 2 * kJumpCounts) {
        advance_ = 1;
        ready_ = true;
    } else if (since - lastAdvance_ > kTimeStepUs) {
        advance_ = 1;
        lastAdvance_ = since;
    }
    // Every sample rewrites the point at gapIndex_ until EndPass advances it; the stored count
    // already covers this point.
    host_.values[c][gapIndex_] = value;
    host_.times[c][gapIndex_] = int32_t(since);
    last_[c] = value;
    host_.counts[c]->store(int32_t(gapIndex_ + 1), std::memory_order_release);
}

void StreamDealer::EndPass()
{
    if (!gapMode_)
        return;
    // At most one advance per pass, because advance_ is set to 1 rather than incremented.
    if (advance_ > 0) {
        --advance_;
        ++gapIndex_;
    }
    // While waiting for the trigger, indices 0 to 10 are reused.
    if (!ready_ && gapIndex_ > kPreTriggerLast)
        RestartGapIndex();
}

void StreamDealer::RestartGapIndex()
{
    gapIndex_ = 0;
    baseSet_ = false;
}

void StreamDealer::DealRound()
{
    for (int c = 0; c < kChannelCount; ++c) {
        std::atomic<int32_t>* cell = desc_.counts[c];
        // Counters that cannot take this whole round restart at 0, which also restarts the event
        // countdown. For example, capacity 1000, a round of 400 and count 700 > 600 restarts.
        // 64-bit arithmetic keeps the subtraction from overflowing.
        if (cell && int64_t(cell->load(std::memory_order_relaxed)) >
                        int64_t(desc_.channelCapacity[c]) - streamCount_) {
            cell->store(0, std::memory_order_release);
            blocksSinceEvent_ = 0;
        }
    }
    // With no enabled channel, nothing is dealt and no event is set.
    if (enabledCount_ == 0)
        return;
    // Only whole packets are dealt; next restarts with each packet, so every packet begins with
    // the first enabled channel.
    for (int start = 0; start + kStreamPacketSamples <= streamCount_; start += kStreamPacketSamples) {
        int next = 0;
        for (int s = start; s < start + kStreamPacketSamples; ++s) {
            DealSample(enabledChannels_[next], values_[s], times_[s]);
            if (++next == enabledCount_) {
                next = 0;
                EndPass();
            }
        }
        ++blocksSinceEvent_;
        bool due;
        // In gap mode an event fires only once the stream is ready. Otherwise enough packets to
        // fill the capacity are also needed: with blocksPerEvent 2, capacity 1000 and 200-sample
        // packets, the event fires every 5.
        if (gapMode_)
            due = ready_ && blocksSinceEvent_ >= desc_.blocksPerEvent;
        else
            due = blocksSinceEvent_ >= desc_.blocksPerEvent &&
                  blocksSinceEvent_ >= desc_.capacity / kStreamPacketSamples;
        if (due) {
            if (desc_.event)
                desc_.event->Set();
            blocksSinceEvent_ = 0;
        }
    }
}

}  // namespace devicelink
