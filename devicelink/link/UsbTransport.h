#pragma once

#include "devicelink/link/ByteTransport.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct libusb_context;
struct libusb_device_handle;
struct libusb_transfer;

namespace devicelink {

inline constexpr uint16_t kLoggerVendorId = 0x1483;
inline constexpr uint16_t kLoggerProductId = 0x7799;
inline constexpr int kIsoPacketBytes = 432;

class UsbTransport;

// The isochronous pipe. A full-speed bus gives the endpoint one packet per 1 ms frame and the
// logger keeps only a couple of packets, so whatever it makes while nothing is queued on 0x82 is
// lost: sixteen transfers of sixteen packets stay queued (256 ms, for a busy machine that holds a
// thread up now and then), and each is submitted again from its completion callback, whichever
// thread runs it (the receive thread's bulk reads handle events too). Packets are copied out in
// the callback into a ring that NextRound empties. The source counts what it sees, and ends the
// stream with a failure the driver reports when its submissions keep being refused or the device
// is gone.
class UsbIsoSource : public StreamPacketSource {
public:
    ~UsbIsoSource() override;
    int NextRound(std::span<StreamPacket> out, uint32_t timeoutMs) override;
    void Wake() override { woken_.store(true, std::memory_order_release); }
    void Rearm() override;
    void Finish() override;
    StreamFailure Failure() const override { return failure_.load(std::memory_order_acquire); }
    StreamCounts Counts() const override;

    static constexpr int kTransfers = 16;
    static constexpr int kPacketsPerTransfer = 16;

private:
    friend class UsbTransport;
    struct Slot {
        UsbIsoSource* owner = nullptr;
        libusb_transfer* transfer = nullptr;
        bool inFlight = false;  // under mutex_
    };
    static constexpr int kRingPackets = 512;

    bool Allocate(libusb_context* ctx, libusb_device_handle* handle);
    // Cancels what is in flight and runs events until every callback has come back. False when
    // some never did: those transfers must then never be freed.
    bool Drain(uint32_t limitMs);
    void Release();
    // Submits every transfer not in flight; notes a refusal. Holds mutex_.
    void SubmitIdleLocked();
    void SubmitLocked(Slot& slot);
    static void Completed(libusb_transfer* transfer);
    void OnCompleted(Slot& slot);
    void Take(const uint8_t* bytes);

    libusb_context* ctx_ = nullptr;
    Slot slots_[kTransfers];
    std::unique_ptr<uint8_t[]> buffers_;

    mutable std::mutex mutex_;
    // The completion flag handed to the library's event handling: set by every callback, so that a
    // completion run on another thread ends this thread's wait at once.
    int completed_ = 0;
    std::unique_ptr<StreamPacket[]> ring_;
    int ringHead_ = 0;
    int ringSize_ = 0;
    int inFlight_ = 0;
    bool running_ = false;   // transfers are submitted again as they complete
    bool leaked_ = false;    // some never came back: never freed
    int lastSubmitError_ = 0;
    std::chrono::steady_clock::time_point refusedSince_{};
    StreamCounts counts_;
    std::atomic<StreamFailure> failure_{StreamFailure::None};
    std::atomic<bool> woken_{false};
};

// The logger on USB through libusb-1.0: bulk OUT 0x03 for commands, bulk IN 0x81 for replies
// (read through a 512-byte scratch buffer), isochronous IN 0x82 for the stream, on the interface
// and alternate setting that carry it. A stalled or failing bulk IN endpoint is cleared at once;
// errors other than a vanished device end the link only once they have lasted a second, so a
// glitch on the bus does not end a lesson. Each bulk OUT attempt waits at most half a second.
class UsbTransport : public ByteTransport {
public:
    enum class OpenResult { Opened, NoLogger, InUse, NoPermission, IsoSetupFailed };

    ~UsbTransport() override;
    // Finds and claims the first logger. A missing USB stack, no logger or a claim refused for
    // another reason is NoLogger (the caller falls back to TCP). A logger that this user may not
    // open (NoPermission), whose interface another program holds (InUse) or whose isochronous
    // set-up fails is there, so nothing else is tried; `why` then says what failed.
    static OpenResult Open(std::unique_ptr<UsbTransport>& out, std::string* why = nullptr);

    int Read(std::span<uint8_t> buffer) override;
    WriteStatus Write(std::span<const uint8_t> data, size_t& written) override;
    // Bulk reads use short time-outs, so a blocked read comes back on its own within one.
    void Wake() override {}
    void Close() override;
    bool IsUsb() const override { return true; }

    UsbIsoSource& IsoSource() { return iso_; }

private:
    UsbTransport() = default;

    libusb_context* ctx_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    int interface_ = 0;
    UsbIsoSource iso_;
    uint8_t scratch_[512] = {};
    size_t scratchAt_ = 0;
    size_t scratchEnd_ = 0;
    // Start of the current run of failed bulk reads; empty while reads succeed.
    std::chrono::steady_clock::time_point failingSince_{};
};

}  // namespace devicelink
