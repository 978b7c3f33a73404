/*
 * Hands decoded stream packets from a producer to one consumer under a mutex. Push appends or
 * drops, then wakes the waiter; NextRound waits up to the timeout and pops one packet. Wake makes
 * every waiting and later NextRound return -1, and Rearm clears that flag, the packets and the
 * counts before the next stream.
 */
#include "devicelink/link/StreamPacketQueue.h"

#include "devicelink/protocol/CommandFrame.h"

#include <chrono>

namespace devicelink {

bool StreamPacketQueue::Push(const StreamPacket& packet)
{
    {
        std::lock_guard lock(mutex_);
        if (packets_.size() >= capacity_) {
            ++counts_.dropped;
            return false;
        }
        packets_.push_back(packet);
        ++counts_.packets;
    }
    // Notified after the lock is released, so the woken consumer does not block on it at once.
    cv_.notify_one();
    return true;
}

int StreamPacketQueue::NextRound(std::span<StreamPacket> out, uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_ || !packets_.empty(); });
    // Wake takes priority over queued packets and stays in force until Rearm.
    if (woken_)
        return -1;
    // A timeout with no packet, or an empty out span, gives 0 and leaves any packet queued.
    if (packets_.empty() || out.empty())
        return 0;
    out[0] = packets_.front();
    packets_.pop_front();
    return 1;
}

void StreamPacketQueue::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

void StreamPacketQueue::Rearm()
{
    std::lock_guard lock(mutex_);
    woken_ = false;
    packets_.clear();
    counts_ = {};
}

StreamCounts StreamPacketQueue::Counts() const
{
    std::lock_guard lock(mutex_);
    return counts_;
}

StreamPacket StreamPacketFromFrame(std::span<const uint32_t> payload)
{
    StreamPacket packet;
    // A short payload yields a default packet instead of reading past its end.
    if (payload.size() < kStreamPacketWords)
        return packet;
    packet.timeBaseMs = payload[0];
    for (int j = 0; j < kStreamPacketSamples / 2; ++j) {
        const uint32_t w = payload[1 + j];
        packet.samples[2 * j] = uint16_t(w & 0xFFFF);
        packet.samples[2 * j + 1] = uint16_t(w >> 16);
    }
    return packet;
}

}  // namespace devicelink
