/*
 * Exposes C entry points that drive one process-wide driver. Every call goes through Serialised,
 * which takes the command mutex of the lazily built ApiState and turns an exception into the
 * call's fallback value. DevOpen or DevOpenForUpgrade creates the driver and connects, and
 * DevClose destroys it; before that, calls return their no-driver value. A one-shot read copies
 * the reply into the request's host arrays, while stream kinds point the driver at the
 * StreamBuffers arrays. A refused start and a finished one-shot read set the request's event. The
 * upgrade calls run in order: select an image, write its blocks, then finish with the sequence the
 * selection stored.
 */
#include "devicelink/link/DeviceApi.h"

#include "devicelink/link/CallGuard.h"
#include "devicelink/link/CorvikUSBDrv.h"
#include "devicelink/link/UpgradeApi.h"
#include "devicelink/protocol/FirmwareImage.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>

using namespace devicelink;

namespace {

// The stream descriptor's buffers, owned by the API beside the driver.
struct StreamBuffers {
    // Rewritten by each BeginStreamLocked and handed to the driver by address, so it has to
    // outlive any stream that uses it.
    StreamDescriptor descriptor{};
    // One array of kStreamCapacity entries per channel, allocated once in the constructor; the
    // descriptor's values and times point here.
    std::unique_ptr<uint32_t[]> values[kChannelCount];
    std::unique_ptr<int32_t[]> times[kChannelCount];
    // Per-channel write positions that the descriptor points at; zero-initialised when the buffers
    // are built.
    std::atomic<int32_t> counts[kChannelCount] = {};

    StreamBuffers()
    {
        for (int c = 0; c < kChannelCount; ++c) {
            values[c].reset(new uint32_t[kStreamCapacity]);
            times[c].reset(new int32_t[kStreamCapacity]);
        }
    }
};

// Shared by all entry points and touched only inside Serialised, with commandMutex held.
struct ApiState {
    std::mutex commandMutex;
    std::unique_ptr<CorvikUSBDrv> driver;
    std::unique_ptr<StreamBuffers> stream;
    // True only after a connect returned exactly 1; a driver can exist while this is false.
    bool ready = false;
    // The firmware tool's: what the finish of the upgrade names, from the bank selection.
    uint32_t upgradeSequence = 0;
};

// Function-local static, built on first use and initialised once even when several threads call it
// first.
ApiState& State()
{
    static ApiState state;
    return state;
}

// Wakes whoever waits on the request; a request without an event is skipped.
void Signal(const MeasureRequest* request)
{
    if (request && request->host.event)
        request->host.event->Set();
}

// Runs body under the command mutex; an exception gives fallback (GuardedCall).
template <typename Body>
auto Serialised(Body body, decltype(body(State())) fallback) noexcept
{
    // The fallback's type is the body's return type; decltype leaves State() unevaluated, so
    // naming it creates nothing, and the lock is released by unwinding before a fallback is
    // returned.
    return GuardedCall(fallback, [&] {
        ApiState& s = State();
        std::lock_guard lock(s.commandMutex);
        return body(s);
    });
}

// Returns 0 without setting the event when the driver, the request or the stream buffers are
// missing; the buffers are missing after DevOpenForUpgrade.
int BeginStreamLocked(ApiState& s, MeasureRequest* request)
{
    if (!s.driver || !request || !s.stream)
        return 0;
    StreamDescriptor& d = s.stream->descriptor;
    const MeasureSetupBlock& b = request->block;
    d.kind = b.kind;
    d.one = 1;
    d.capacity = kStreamCapacity;
    d.event = request->host.event;
    d.blocksPerEvent = b.perEvent;
    for (int c = 0; c < kChannelCount; ++c) {
        d.enabled[c] = b.enabled[c];
        d.channelCapacity[c] = kStreamCapacity;
        d.values[c] = s.stream->values[c].get();
        d.times[c] = s.stream->times[c].get();
        d.counts[c] = &s.stream->counts[c];
        // Host counts restart at 0 before the driver starts, so a consumer never reads a count
        // left from an earlier request.
        if (request->host.counts[c])
            request->host.counts[c]->store(0, std::memory_order_release);
    }
    const int started = s.driver->StartStream(request, &d);
    // A refused start still wakes the waiter, so it does not wait for data that will not come.
    if (!started)
        Signal(request);
    return started;
}

// The caller has already checked the driver; the request must not be null.
int ReadOnceLocked(ApiState& s, MeasureRequest* request)
{
    const int ok = s.driver->ReadSamples(*request);
    if (ok) {
        const ReadReply reply = s.driver->Rings().LastReadReply();
        const MeasureSetupBlock& b = request->block;
        for (int c = 0; c < kChannelCount; ++c) {
            // Only channels whose enabled flag is exactly 1 and whose host arrays are bound are
            // filled; the others keep their counts.
            if (b.enabled[c] != 1 || !request->host.ChannelBound(c))
                continue;
            // At most 8 values per channel, since the read mask holds 8 words per channel starting
            // at 8*c. For example, capacity 12 gives 8 and capacity -1 gives 0.
            const int fit = std::clamp(b.capacity[c], 0, 8);
            for (int k = 0; k < fit; ++k) {
                request->host.values[c][k] = reply.values[c][k] & uint32_t(b.readMask[8 * c + k]);
                request->host.times[c][k] = reply.times[c][k];
            }
            // The published count is the smallest of entries, kRegisterEntries and fit; for
            // example, entries 5 with capacity 3 publishes 3.
            const int n = std::min<int>(b.entries[c], kRegisterEntries);
            request->host.counts[c]->store(std::min(n, fit), std::memory_order_release);
        }
    }
    // Set on success and on failure alike.
    Signal(request);
    return ok;
}

}  // namespace

extern "C" {

// Called again while a driver exists, it returns 1 without reconnecting.
int DevOpen(int argument)
{
    return Serialised(
        [argument](ApiState& s) {
            if (s.driver)
                return 1;
            s.driver = std::make_unique<CorvikUSBDrv>();
            // Existing buffers are reused across DevOpen calls; only DevClose frees them.
            if (!s.stream)
                s.stream = std::make_unique<StreamBuffers>();
            const int connected = s.driver->Connect(argument);
            // ready follows only a result of exactly 1, while the raw connect result goes back to
            // the caller.
            s.ready = connected == 1;
            return connected;
        },
        0);
}

void DevClose(void)
{
    (void)Serialised(
        [](ApiState& s) {
            // The driver stops the logger itself on destruction, before its threads are joined.
            s.driver.reset();
            // Freed after the driver, because the descriptor handed to StartStream points into
            // these buffers.
            s.stream.reset();
            s.ready = false;
            return 0;
        },
        0);
}

int DevSubmitRead(MeasureRequest* request)
{
    return Serialised(
        [request](ApiState& s) {
            if (!request)
                return 0;
            // With no driver the event is still set so that a waiter wakes.
            if (!s.driver) {
                Signal(request);
                return 0;
            }
            switch (request->block.kind) {
            case kind::kSingle:
                return ReadOnceLocked(s, request);
            case kind::kStreamGap:
            case kind::kStreamTrigger:
                return BeginStreamLocked(s, request);
            default:
                // Any other kind becomes a timed measurement. A refused start sets the event here,
                // while an accepted one returns 1 without setting it.
                if (s.driver->StartMeasure(*request))
                    return 1;
                Signal(request);
                return 0;
            }
        },
        0);
}

int DevSubmitWrite(MeasureRequest* request)
{
    return Serialised(
        [request](ApiState& s) {
            if (!request)
                return 0;
            int result = 0;
            if (s.driver) {
                MeasureSetupBlock& b = request->block;
                for (int c = 0; c < kChannelCount; ++c) {
                    // Channels without a host value array are skipped and keep whatever write data
                    // the block already held.
                    const uint32_t* values = request->host.values[c];
                    if (!values)
                        continue;
                    // Up to kRegisterEntries words per channel are copied into writeData, starting
                    // at 8*c.
                    const int fit = std::clamp(b.capacity[c], 0, kRegisterEntries);
                    for (int k = 0; k < fit; ++k)
                        b.writeData[8 * c + k] = int32_t(values[k]);
                }
                // The staged data stays in the block even when the kind is not single and nothing
                // is sent.
                if (b.kind == kind::kSingle)
                    result = s.driver->SendSetupBlock(*request);
            }
            // Set whether or not anything was sent, and also when there is no driver.
            Signal(request);
            return result;
        },
        0);
}

int DevStop(void)
{
    // With no driver there is nothing to stop, which counts as success.
    return Serialised([](ApiState& s) { return s.driver ? s.driver->Stop() : 1; }, 0);
}

int DevPollStatusWord(void)
{
    // An exception yields -1 here rather than 0.
    return Serialised([](ApiState& s) { return s.driver ? int(s.driver->QuerySensorState()) : 0; }, -1);
}

int DevGetFirmwareVersion(void)
{
    return Serialised(
        [](ApiState& s) {
            int32_t version = 0;
            // A failed query and a reported version of 0 both return 0.
            if (!s.driver || !s.driver->GetFirmwareVersion(version))
                return 0;
            return int(version);
        },
        0);
}

void DevNop(void) {}

int DevWriteBlock(const void* table)
{
    return Serialised([table](ApiState& s) { return s.driver ? s.driver->WriteDeviceBlock(table) : 0; }, 0);
}

int DevBeginStream(MeasureRequest* request)
{
    return Serialised([request](ApiState& s) { return BeginStreamLocked(s, request); }, 0);
}

int DevDeviceReady(void)
{
    return Serialised([](ApiState& s) { return s.ready ? 1 : 0; }, 0);
}

int DevGetDriverState(void)
{
    // The fallback is 1, as for no driver, so an exception never reports the link as down.
    return Serialised([](ApiState& s) { return !s.driver || s.driver->LinkUp() ? 1 : 0; }, 1);
}

int DevGetOpenFailure(void)
{
    return Serialised([](ApiState& s) { return s.driver ? int(s.driver->OpenFailure()) : 0; }, 0);
}

int DevGetStreamState(DevStreamState* state)
{
    // Zeroed before the lock is taken, so the caller sees zeros on the no-driver return and on an
    // exception.
    if (!state)
        return 0;
    *state = {};
    return Serialised([state](ApiState& s) {
        if (!s.driver)
            return 0;
        // One snapshot, so packets, empty and bad come from the same moment.
        const CorvikUSBDrv::StreamTotals t = s.driver->StreamStatus();
        state->failure = int(s.driver->StreamFailed());
        state->packets = t.counts.packets;
        state->empty = t.counts.empty;
        state->lost = t.lost;
        state->bad = t.counts.bad;
        return 1;
    }, 0);
}

}  // extern "C"

// The firmware tool's commands over the same driver and mutex.
namespace {

// The wait passed to each upgrade Transact, in milliseconds.
constexpr uint32_t kUpgradeWaitMs = 1000;

}  // namespace

extern "C" {

int DevOpenForUpgrade(void)
{
    return Serialised(
        [](ApiState& s) {
            // Any existing driver is kept, even one that DevOpen created without the upgrade
            // option.
            if (s.driver)
                return 1;
            // The tool streams nothing, so it needs no stream buffers.
            s.driver = std::make_unique<CorvikUSBDrv>(DriverOptions{.upgradeTool = true});
            const int connected = s.driver->Connect(0);
            s.ready = connected == 1;
            return connected;
        },
        0);
}

int DevSelectUpgradeImage(const uint8_t* imageA, int32_t lengthA, const uint8_t* imageB, int32_t lengthB)
{
    return Serialised(
        [=](ApiState& s) {
            if (!s.driver || !imageA || !imageB || lengthA <= 0 || lengthB <= 0)
                return -1;
            // The bank and sequence are read from the driver only after this transaction succeeds.
            if (!s.driver->Transact(code::kFirmwareBegin, nullptr, 0, nullptr, 0, CorvikUSBDrv::Gate::Ack,
                                    {code::kFirmwareBank}, kUpgradeWaitMs))
                return -1;
            const int bank = s.driver->FirmwareBank();
            int chosen = -1;
            // Image A is tried first, and an image is chosen only if it carries the marker for the
            // reported bank. The call returns 0 for A, 1 for B and -1 for neither.
            if (FindBankMarker({imageA, size_t(lengthA)}, bank))
                chosen = 0;
            else if (FindBankMarker({imageB, size_t(lengthB)}, bank))
                chosen = 1;
            // Stored for DevFinishUpgrade; when no image matches, the previous value stays.
            if (chosen >= 0)
                s.upgradeSequence = uint32_t(s.driver->FirmwareSequence()) + 1;
            return chosen;
        },
        -1);
}

int DevWriteFirmwareBlock(const FirmwareBlockRecord* block)
{
    return Serialised(
        [block](ApiState& s) {
            // count must lie in 0..kFirmwareBlockBytes; a negative or larger count sends nothing
            // and returns 0.
            if (!s.driver || !block || !block->data || block->count < 0
                || uint32_t(block->count) > kFirmwareBlockBytes)
                return 0;
            // The payload is whole words; the byte count tells the logger where the data end.
            uint8_t data[kFirmwareBlockBytes];
            // Unused bytes are 0xFF, so the padding up to a whole word carries 0xFF.
            std::fill(std::begin(data), std::end(data), uint8_t(0xFF));
            std::copy_n(block->data, block->count, data);
            // Rounded up to a multiple of 4. For example, count 10 sends 12 bytes, the last two
            // 0xFF, and count 0 sends only the header.
            const int32_t padded = (block->count + 3) / 4 * 4;
            // The header's two words carry the block index and the unpadded count.
            const uint32_t header[2] = {uint32_t(block->index), uint32_t(block->count)};
            return s.driver->Transact(code::kFirmwareBlock, header, int32_t(sizeof header), data, padded,
                                      CorvikUSBDrv::Gate::Ack, {code::kFirmwareBlockAck}, kUpgradeWaitMs);
        },
        0);
}

int DevFinishUpgrade(uint32_t byteSum, uint32_t imageSize)
{
    return Serialised(
        [=](ApiState& s) {
            if (!s.driver)
                return 0;
            // upgradeSequence stays 0 unless DevSelectUpgradeImage has chosen an image; the sum
            // and size are passed on exactly as the caller gave them.
            const uint32_t words[3] = {s.upgradeSequence, byteSum, imageSize};
            return s.driver->Transact(code::kFirmwareCheck, words, int32_t(sizeof words), nullptr, 0,
                                      CorvikUSBDrv::Gate::Ack, {code::kFirmwareCheckAck}, kUpgradeWaitMs);
        },
        0);
}

}  // extern "C"
