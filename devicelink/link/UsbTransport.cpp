/*
 * Talks to the logger over libusb. Open finds and claims the first logger, selects the alternate
 * setting that carries isochronous endpoint 0x82 and prepares UsbIsoSource. Read and Write then
 * move command frames over bulk endpoints 0x81 and 0x03. UsbIsoSource keeps a fixed set of
 * isochronous transfers cycling; their completions run inside the event handling that NextRound
 * and Drain drive, decode whole packets into a ring under mutex_, and resubmit while running_ is
 * set. Finish and Release cancel the transfers and wait for them. Transfers that never return are
 * left to the library together with their buffers, the handle and the context, and every later
 * stream then ends as if the device were gone.
 */
#include "devicelink/link/UsbTransport.h"

#include "devicelink/link/LinkTrace.h"

#include "platform/LittleEndian.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace devicelink {

// kReadTimedOut shares its value with the library's timeout code.
static_assert(kReadTimedOut == LIBUSB_ERROR_TIMEOUT);

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned char kBulkOut = 0x03;
constexpr unsigned char kBulkIn = 0x81;
constexpr unsigned char kIsoIn = 0x82;
constexpr unsigned int kReadTimeoutMs = 200;   // short, so that a stop is noticed promptly
// One bulk OUT attempt; the driver bounds a whole frame's attempts to about two seconds.
constexpr unsigned int kWriteTimeoutMs = 500;
// The longest single event-handling wait, so woken_ and the deadline are checked at least this
// often while transfers are in flight.
constexpr int kEventSliceMs = 100;
// How long Finish and Release wait for cancelled transfers to come back.
constexpr uint32_t kDrainLimitMs = 2000;
// Bulk read errors other than a vanished device end the link once they last this long; between
// them the endpoint rests a little so that a failing bus is not hammered.
constexpr auto kFailingLinkAfter = milliseconds(1000);
constexpr auto kFailedReadRest = milliseconds(20);
// Isochronous submissions refused for this long end the stream.
constexpr auto kRefusedStreamAfter = milliseconds(1000);
// The pause before retrying submissions when no transfer is in flight.
constexpr auto kRefusedRetry = milliseconds(20);

const char* ErrorName(int code)
{
    return libusb_error_name(code);
}

}  // namespace

UsbIsoSource::~UsbIsoSource()
{
    Release();
}

bool UsbIsoSource::Allocate(libusb_context* ctx, libusb_device_handle* handle)
{
    ctx_ = ctx;
    // One contiguous buffer sliced per transfer; nothrow allocation lets a shortage return false.
    buffers_.reset(new (std::nothrow) uint8_t[size_t(kTransfers) * kPacketsPerTransfer * kIsoPacketBytes]);
    ring_.reset(new (std::nothrow) StreamPacket[kRingPackets]);
    if (!buffers_ || !ring_)
        return false;
    for (int i = 0; i < kTransfers; ++i) {
        Slot& slot = slots_[i];
        slot.owner = this;
        slot.transfer = libusb_alloc_transfer(kPacketsPerTransfer);
        // A failure here leaves ctx_ set, so Release still frees the transfers already allocated.
        if (!slot.transfer)
            return false;
        uint8_t* buffer = buffers_.get() + size_t(i) * kPacketsPerTransfer * kIsoPacketBytes;
        // Each transfer carries its slot as user data, which Completed uses to reach this source;
        // a timeout of 0 means the transfer never times out.
        libusb_fill_iso_transfer(slot.transfer, handle, kIsoIn, buffer, kPacketsPerTransfer * kIsoPacketBytes,
                                 kPacketsPerTransfer, &UsbIsoSource::Completed, &slot, 0);
        libusb_set_iso_packet_lengths(slot.transfer, kIsoPacketBytes);
    }
    return true;
}

void UsbIsoSource::Rearm()
{
    woken_.store(false, std::memory_order_release);
    std::lock_guard lock(mutex_);
    ringHead_ = ringSize_ = 0;
    counts_ = {};
    lastSubmitError_ = 0;
    refusedSince_ = {};
    // A source that has kept leaked transfers starts every later stream already failed.
    failure_.store(leaked_ ? StreamFailure::DeviceGone : StreamFailure::None, std::memory_order_release);
}

StreamCounts UsbIsoSource::Counts() const
{
    std::lock_guard lock(mutex_);
    return counts_;
}

void UsbIsoSource::SubmitLocked(Slot& slot)
{
    const int r = libusb_submit_transfer(slot.transfer);
    if (r == 0) {
        slot.inFlight = true;
        ++inFlight_;
        // A successful submission ends any run of refusals.
        refusedSince_ = {};
        lastSubmitError_ = 0;
        return;
    }
    ++counts_.refusals;
    // A gone device fails the stream at once; the exchange makes only the first report trace.
    if (r == LIBUSB_ERROR_NO_DEVICE) {
        if (failure_.exchange(StreamFailure::DeviceGone) == StreamFailure::None)
            Trace("stream: endpoint 0x82 gone (%s)", ErrorName(r));
        return;
    }
    const auto now = Clock::now();
    // Repeats of the same error are traced only once.
    if (r != lastSubmitError_)
        Trace("stream: submission on endpoint 0x82 refused: %s", ErrorName(r));
    lastSubmitError_ = r;
    // A default time point means no refusal is in progress. The stream fails only after refusals
    // have lasted a second with no success between them.
    if (refusedSince_ == Clock::time_point{})
        refusedSince_ = now;
    else if (now - refusedSince_ >= kRefusedStreamAfter && failure_.load() == StreamFailure::None) {
        Trace("stream: submissions refused for a second (%s): the stream ends", ErrorName(r));
        failure_.store(StreamFailure::Refused, std::memory_order_release);
    }
}

void UsbIsoSource::SubmitIdleLocked()
{
    // Submission stops for all slots once any failure is set.
    for (Slot& slot : slots_)
        if (!slot.inFlight && failure_.load(std::memory_order_acquire) == StreamFailure::None)
            SubmitLocked(slot);
}

void UsbIsoSource::Completed(libusb_transfer* transfer)
{
    // Static trampoline that reaches the owning source through the slot stored as user data.
    Slot* slot = static_cast<Slot*>(transfer->user_data);
    slot->owner->OnCompleted(*slot);
}

void UsbIsoSource::Take(const uint8_t* bytes)
{
    // A full ring drops the new packet and counts it, keeping the older ones.
    if (ringSize_ == kRingPackets) {
        ++counts_.dropped;
        return;
    }
    std::span<const uint8_t> packet(bytes, kIsoPacketBytes);
    StreamPacket& p = ring_[size_t((ringHead_ + ringSize_) % kRingPackets)];
    ++ringSize_;
    p.sequenced = true;
    // The sequence sits at byte 0, the time base at byte 4 and the samples from byte 16 on, all
    // little-endian.
    p.sequence = platform::ReadLE32(packet, 0);
    p.timeBaseMs = platform::ReadLE32(packet, 4);
    for (int k = 0; k < kStreamPacketSamples; ++k)
        p.samples[k] = platform::ReadLE16(packet, 16 + 2 * size_t(k));
    ++counts_.packets;
}

// Runs on whichever thread handles the library's events.
void UsbIsoSource::OnCompleted(Slot& slot)
{
    std::lock_guard lock(mutex_);
    libusb_transfer* t = slot.transfer;
    slot.inFlight = false;
    --inFlight_;
    // A cancelled transfer adds nothing; a gone device sets the failure, and any other status
    // counts one bad transfer.
    switch (t->status) {
    case LIBUSB_TRANSFER_COMPLETED:
        for (int i = 0; i < t->num_iso_packets; ++i) {
            const libusb_iso_packet_descriptor& d = t->iso_packet_desc[i];
            // Only a whole packet carries all 200 samples; a short or failed one is counted.
            if (d.status != LIBUSB_TRANSFER_COMPLETED || (d.actual_length > 0 && d.actual_length < unsigned(kIsoPacketBytes)))
                ++counts_.bad;
            else if (d.actual_length == 0)
                ++counts_.empty;
            else
                Take(t->buffer + size_t(i) * kIsoPacketBytes);
        }
        break;
    case LIBUSB_TRANSFER_CANCELLED:
        break;
    case LIBUSB_TRANSFER_NO_DEVICE:
        if (failure_.exchange(StreamFailure::DeviceGone) == StreamFailure::None)
            Trace("stream: endpoint 0x82 gone");
        break;
    default:
        ++counts_.bad;
        Trace("stream: transfer on endpoint 0x82 ended with status %d", int(t->status));
        break;
    }
    // Resubmitted only while a stream runs and the transfer ended normally; because Drain clears
    // running_, cancelled slots stay idle.
    if (running_ && t->status != LIBUSB_TRANSFER_CANCELLED && t->status != LIBUSB_TRANSFER_NO_DEVICE &&
        failure_.load(std::memory_order_acquire) == StreamFailure::None)
        SubmitLocked(slot);
    // Ends the pending libusb_handle_events_timeout_completed call, which returns once this flag
    // is nonzero; atomic_ref lets a plain int be shared with the library.
    std::atomic_ref<int>(completed_).store(1, std::memory_order_release);
}

int UsbIsoSource::NextRound(std::span<StreamPacket> out, uint32_t timeoutMs)
{
    // After a leak, every round ends at once.
    if (!ctx_ || leaked_)
        return -1;
    const auto deadline = Clock::now() + milliseconds(timeoutMs);
    {
        std::lock_guard lock(mutex_);
        // Set before the first submission, so that completions resubmit.
        running_ = true;
    }
    for (;;) {
        if (woken_.load(std::memory_order_acquire))
            return -1;
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            // Buffered packets are delivered, up to out.size() at a time, before any failure is
            // reported.
            if (ringSize_ > 0) {
                const int n = std::min(ringSize_, int(out.size()));
                for (int i = 0; i < n; ++i)
                    out[size_t(i)] = ring_[size_t((ringHead_ + i) % kRingPackets)];
                ringHead_ = (ringHead_ + n) % kRingPackets;
                ringSize_ -= n;
                return n;
            }
            // Idle slots, such as those refused earlier, are submitted again.
            if (inFlight_ < kTransfers)
                SubmitIdleLocked();
            if (failure_.load(std::memory_order_acquire) != StreamFailure::None)
                return -1;
            idle = inFlight_ == 0;
            // Cleared under the lock, so a completion after this point ends the wait below instead
            // of being missed.
            std::atomic_ref<int>(completed_).store(0, std::memory_order_release);
        }
        const auto now = Clock::now();
        // 0 means the deadline passed with nothing to deliver.
        if (now >= deadline)
            return 0;
        if (idle) {
            // Nothing in flight to wait for: the refused submissions are tried again shortly.
            std::this_thread::sleep_for(kRefusedRetry);
            continue;
        }
        // duration_cast truncates to whole milliseconds, hence the +1 so that the last slice
        // reaches the deadline: 40.7 ms left gives 41.
        const auto slice = std::min(milliseconds(kEventSliceMs),
                                    std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1));
        timeval tv{0, long(slice.count()) * 1000};
        const int r = libusb_handle_events_timeout_completed(ctx_, &tv, &completed_);
        // A signal interrupts event handling now and then; that is no failure.
        if (r != 0 && r != LIBUSB_ERROR_INTERRUPTED) {
            Trace("stream: event handling failed: %s", ErrorName(r));
            return -1;
        }
    }
}

bool UsbIsoSource::Drain(uint32_t limitMs)
{
    {
        std::lock_guard lock(mutex_);
        // Cleared before cancelling, so completions of cancelled transfers are not resubmitted.
        running_ = false;
        for (Slot& slot : slots_)
            if (slot.inFlight)
                (void)libusb_cancel_transfer(slot.transfer);
    }
    const auto deadline = Clock::now() + milliseconds(limitMs);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Done once every transfer has come back.
            if (inFlight_ == 0)
                return true;
            std::atomic_ref<int>(completed_).store(0, std::memory_order_release);
        }
        // false means some transfer is still with the library.
        if (Clock::now() >= deadline)
            return false;
        timeval tv{0, kEventSliceMs * 1000};
        (void)libusb_handle_events_timeout_completed(ctx_, &tv, &completed_);
    }
}

void UsbIsoSource::Finish()
{
    if (!ctx_ || leaked_)
        return;
    if (!Drain(kDrainLimitMs)) {
        // Release then keeps the transfers and their buffers instead of freeing them.
        leaked_ = true;
        // No later stream can use the pipe: each ends at once with the device counted as gone.
        failure_.store(StreamFailure::DeviceGone, std::memory_order_release);
        Trace("stream: transfers on endpoint 0x82 never came back after cancelling; they are kept");
    }
}

void UsbIsoSource::Release()
{
    if (!ctx_)
        return;
    // After an earlier leak, the second wait is skipped.
    if (!leaked_ && !Drain(kDrainLimitMs)) {
        leaked_ = true;
        Trace("close: transfers on endpoint 0x82 never came back after cancelling; they are kept");
    }
    // A transfer still in flight belongs to the library: freeing it would let it write into freed
    // memory, so such transfers (and their buffers) are left alone.
    if (!leaked_) {
        for (Slot& slot : slots_) {
            if (slot.transfer)
                libusb_free_transfer(slot.transfer);
            slot.transfer = nullptr;
        }
        ctx_ = nullptr;
    } else {
        (void)buffers_.release();
    }
}

UsbTransport::~UsbTransport()
{
    Close();
}

namespace {

// The first logger on any bus, opened. `openError` keeps why one that was found could not be.
libusb_device_handle* OpenFirstLogger(libusb_context* ctx, int& openError)
{
    openError = 0;
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &devices);
    if (count < 0) {
        Trace("open: listing USB devices failed: %s", ErrorName(int(count)));
        return nullptr;
    }
    libusb_device_handle* handle = nullptr;
    // The first logger that opens is used. One that fails to open is skipped with its error kept,
    // so a later one can still be opened.
    for (ssize_t i = 0; i < count && !handle; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(devices[i], &d) != 0 || d.idVendor != kLoggerVendorId ||
            d.idProduct != kLoggerProductId)
            continue;
        const int r = libusb_open(devices[i], &handle);
        Trace("open: logger %04x:%04x found, open: %s", kLoggerVendorId, kLoggerProductId, ErrorName(r));
        if (r != 0) {
            handle = nullptr;
            openError = r;
        }
    }
    // The no-logger trace appears only when nothing matched, since a matched logger that failed to
    // open was traced above.
    if (count == 0 || (!handle && openError == 0))
        Trace("open: no logger %04x:%04x on USB", kLoggerVendorId, kLoggerProductId);
    // Unreferences the listed devices; the opened handle holds its own reference.
    libusb_free_device_list(devices, 1);
    return handle;
}

// Where endpoint 0x82 lives in the active configuration.
struct IsoEndpoint {
    bool found = false;
    int interface = 0;
    int alternate = 0;
    int maxPacket = 0;
};

IsoEndpoint FindIsoEndpoint(libusb_device_handle* handle)
{
    IsoEndpoint at;
    libusb_config_descriptor* config = nullptr;
    if (const int r = libusb_get_active_config_descriptor(libusb_get_device(handle), &config); r != 0) {
        Trace("open: reading the configuration failed: %s", ErrorName(r));
        return at;
    }
    // Interfaces and alternate settings are scanned in descriptor order, stopping at the first
    // isochronous endpoint 0x82.
    for (int i = 0; i < config->bNumInterfaces && !at.found; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting && !at.found; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                if (ep.bEndpointAddress != kIsoIn ||
                    (ep.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_ISOCHRONOUS)
                    continue;
                // Bits 0-10 are the size, bits 11-12 extra transactions per microframe.
                const int size = ep.wMaxPacketSize & 0x7FF;
                // For example, wMaxPacketSize 0x1400 is 1024 bytes with 2 extra transactions,
                // giving 3072.
                at = {true, alt.bInterfaceNumber, alt.bAlternateSetting, size * (1 + ((ep.wMaxPacketSize >> 11) & 0x3))};
                break;
            }
        }
    }
    libusb_free_config_descriptor(config);
    return at;
}

}  // namespace

UsbTransport::OpenResult UsbTransport::Open(std::unique_ptr<UsbTransport>& out, std::string* why)
{
    out.reset();
    libusb_context* ctx = nullptr;
    // A library that fails to start is reported as NoLogger.
    if (const int r = libusb_init(&ctx); r != 0) {
        Trace("open: the USB library did not start: %s", ErrorName(r));
        return OpenResult::NoLogger;
    }
    int openError = 0;
    libusb_device_handle* handle = OpenFirstLogger(ctx, openError);
    if (!handle) {
        libusb_exit(ctx);
        // Only an access error on a found logger becomes NoPermission; anything else is NoLogger.
        return openError == LIBUSB_ERROR_ACCESS ? OpenResult::NoPermission : OpenResult::NoLogger;
    }
    (void)libusb_set_auto_detach_kernel_driver(handle, 1);
    // Auto-detach lets libusb move a kernel driver off the interface so the claim can succeed; its
    // own result is ignored. A refused claim then maps BUSY to InUse, ACCESS to NoPermission and
    // anything else to NoLogger.
    const int claimed = libusb_claim_interface(handle, 0);
    Trace("claim: interface 0: %s", ErrorName(claimed));
    if (claimed != 0) {
        libusb_close(handle);
        libusb_exit(ctx);
        if (claimed == LIBUSB_ERROR_BUSY)
            return OpenResult::InUse;
        if (claimed == LIBUSB_ERROR_ACCESS)
            return OpenResult::NoPermission;
        return OpenResult::NoLogger;
    }
    // From here on a failure returns with t destroyed, and its Close releases the interfaces, the
    // handle and the context.
    std::unique_ptr<UsbTransport> t(new UsbTransport());
    t->ctx_ = ctx;
    t->handle_ = handle;

    // The stream needs the setting whose endpoint 0x82 carries a whole packet each frame: the
    // default setting of a compliant device reserves no isochronous bandwidth.
    char failed[160] = {};
    const IsoEndpoint iso = FindIsoEndpoint(handle);
    if (!iso.found) {
        std::snprintf(failed, sizeof failed, "the logger has no isochronous endpoint 0x82");
    } else if (iso.maxPacket < kIsoPacketBytes) {
        std::snprintf(failed, sizeof failed, "endpoint 0x82 carries %d bytes a packet, the stream needs %d",
                      iso.maxPacket, kIsoPacketBytes);
    } else {
        int r = 0;
        // Interface 0 is already claimed; another interface is claimed and remembered so that
        // Close releases it.
        if (iso.interface != 0) {
            r = libusb_claim_interface(handle, iso.interface);
            Trace("claim: interface %d: %s", iso.interface, ErrorName(r));
            if (r == 0)
                t->interface_ = iso.interface;
        }
        if (r == 0) {
            r = libusb_set_interface_alt_setting(handle, iso.interface, iso.alternate);
            Trace("alternate setting %d of interface %d (endpoint 0x82, %d bytes a packet): %s", iso.alternate,
                  iso.interface, iso.maxPacket, ErrorName(r));
        }
        // A failed claim skips the alternate setting and is reported through this same message.
        if (r != 0)
            std::snprintf(failed, sizeof failed, "selecting alternate setting %d of interface %d failed: %s",
                          iso.alternate, iso.interface, libusb_strerror(r));
        else if (!t->iso_.Allocate(ctx, handle))
            std::snprintf(failed, sizeof failed, "%s", libusb_strerror(LIBUSB_ERROR_NO_MEM));
    }
    if (failed[0]) {
        // Printed to standard output as well as traced, and copied to why when it is given.
        std::printf("error usb_bulk_setup_async:\n%s\n", failed);
        Trace("open: the stream cannot be set up: %s", failed);
        if (why)
            *why = failed;
        return OpenResult::IsoSetupFailed;
    }
    out = std::move(t);
    return OpenResult::Opened;
}

int UsbTransport::Read(std::span<uint8_t> buffer)
{
    if (!handle_)
        return 0;
    // A new bulk transfer starts only when the previous one is used up; its bytes are handed out
    // over as many calls as the caller's buffer needs.
    if (scratchAt_ == scratchEnd_) {
        int got = 0;
        const int r = libusb_bulk_transfer(handle_, kBulkIn, scratch_, sizeof scratch_, &got, kReadTimeoutMs);
        if (r == LIBUSB_ERROR_NO_DEVICE) {
            Trace("bulk IN 0x81: %s: link lost", ErrorName(r));
            return kReadLinkError;
        }
        if (r != 0 && r != LIBUSB_ERROR_TIMEOUT) {
            Trace("bulk IN 0x81: %s", ErrorName(r));
            // A halted endpoint answers nothing until cleared, and an I/O error may have halted it.
            if ((r == LIBUSB_ERROR_PIPE || r == LIBUSB_ERROR_IO) &&
                libusb_clear_halt(handle_, kBulkIn) == LIBUSB_ERROR_NO_DEVICE)
                return kReadLinkError;
            const auto now = Clock::now();
            // Only a read that returns data clears failingSince_, so timeouts between errors do
            // not restart the second.
            if (failingSince_ == Clock::time_point{})
                failingSince_ = now;
            if (now - failingSince_ >= kFailingLinkAfter) {
                Trace("bulk IN 0x81: failing for a second: link lost");
                return kReadLinkError;
            }
            std::this_thread::sleep_for(kFailedReadRest);
            return kReadTimedOut;
        }
        // A timeout that still moved bytes keeps them.
        if (r == LIBUSB_ERROR_TIMEOUT && got == 0)
            return kReadTimedOut;
        failingSince_ = {};
        scratchAt_ = 0;
        scratchEnd_ = size_t(got);
        // A zero-length transfer gives 0.
        if (got == 0)
            return 0;
    }
    const size_t n = std::min(buffer.size(), scratchEnd_ - scratchAt_);
    std::memcpy(buffer.data(), scratch_ + scratchAt_, n);
    scratchAt_ += n;
    return int(n);
}

WriteStatus UsbTransport::Write(std::span<const uint8_t> data, size_t& written)
{
    // written reports the bytes sent even when the transfer failed.
    written = 0;
    if (!handle_ || data.empty())
        return WriteStatus::Failed;
    int sent = 0;
    const int r = libusb_bulk_transfer(handle_, kBulkOut, const_cast<uint8_t*>(data.data()), int(data.size()),
                                       &sent, kWriteTimeoutMs);
    written = size_t(std::max(sent, 0));
    if (r == LIBUSB_ERROR_NO_DEVICE) {
        Trace("bulk OUT 0x03: %s: link lost", ErrorName(r));
        return WriteStatus::LinkLost;
    }
    if (r != 0)
        Trace("bulk OUT 0x03: %s after %d of %zu bytes", ErrorName(r), sent, data.size());
    // The repeat that follows goes out on the cleared endpoint.
    if (r == LIBUSB_ERROR_PIPE)
        (void)libusb_clear_halt(handle_, kBulkOut);
    // Ok only when there was no error and at least one byte went out.
    return r == 0 && sent > 0 ? WriteStatus::Ok : WriteStatus::Failed;
}

void UsbTransport::Close()
{
    if (!ctx_)
        return;
    // Transfers are cancelled and waited for before the handle they use is closed.
    iso_.Release();
    if (iso_.leaked_) {
        // Closing the handle under transfers in flight is as wrong as freeing them.
        handle_ = nullptr;
        ctx_ = nullptr;
        return;
    }
    if (handle_) {
        // The stream interface is released before interface 0, the reverse of the order they were
        // claimed in.
        if (interface_ != 0)
            (void)libusb_release_interface(handle_, interface_);
        (void)libusb_release_interface(handle_, 0);
        libusb_close(handle_);
        handle_ = nullptr;
    }
    libusb_exit(ctx_);
    ctx_ = nullptr;
}

}  // namespace devicelink
