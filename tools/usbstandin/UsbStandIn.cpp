// A stand-in for the USB library, preloaded (LD_PRELOAD) into a program or a test so that the
// device link's USB code runs on a machine without a USB bus. It presents one logger 1483:7799
// and defines only the libusb-1.0 calls the USB transport makes:
//   - bulk OUT 0x03 goes to the simulated logger's TCP socket as it is;
//   - what the simulator sends back is split: its streamed-packet frames (0x10000017) become
//     432-byte isochronous packets on IN 0x82 (sequence number, time base in milliseconds, 8 bytes
//     not read, 200 samples, 16 bytes not read), every other byte is read from bulk IN 0x81;
//   - the simulator closing the connection is the cable pulled (LIBUSB_ERROR_NO_DEVICE), and a
//     simulator that turns the connection away at once (it serves one host) is an interface held by
//     another program (LIBUSB_ERROR_BUSY).
//
// It is as strict as a real bus and the Linux USB stack, so that what passes here has a chance on a
// real logger:
//   - one isochronous packet per 1 ms frame while a transfer is queued on 0x82, zero-length when the
//     logger has nothing ready; the logger makes a packet every 2 ms (sooner while it catches up
//     with the simulator's bursts) and keeps at most two (`fifo N`): a packet made while the FIFO
//     is full is dropped at the device, as happens when no transfer is queued;
//   - interface 0's default alternate setting has no isochronous endpoint, so submissions on 0x82
//     are refused until alternate setting 1 is selected, and a packet longer than the endpoint's
//     wMaxPacketSize is refused too;
//   - a pulled cable first fails bulk transfers with LIBUSB_ERROR_IO and the queued isochronous
//     packets with per-packet errors, and only then says LIBUSB_ERROR_NO_DEVICE;
//   - one thread at a time handles events; the others wait for it, and a synchronous bulk transfer
//     handles events too, so a callback may run on any thread that waits in the library. Every
//     64th call to libusb_handle_events_timeout_completed is interrupted as a signal would;
//   - freeing a transfer or closing the handle while a transfer is in flight is counted (and the
//     transfer is kept, not freed) instead of corrupting memory as it would in the library.
// The peer is CORVIK_USB_STANDIN_PEER (host:port), else CORVIK_DEVICE_HOST and CORVIK_DEVICE_PORT,
// else 127.0.0.1:4000. Faults at the library's boundary are words, in CORVIK_USB_STANDIN_FAULTS
// (read by every libusb_init) or handed to corvik_usb_standin_fault() at run time; see FaultHelp.
#include <libusb.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct libusb_context {
    int unused = 0;
};
struct libusb_device {
    int unused = 0;
};
struct libusb_device_handle {
    int fd = -1;
    bool claimed = false;
    std::thread reader;
};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint16_t kVendor = 0x1483;
constexpr uint16_t kProduct = 0x7799;
constexpr unsigned char kBulkOut = 0x03;
constexpr unsigned char kBulkIn = 0x81;
constexpr unsigned char kIsoIn = 0x82;
constexpr uint16_t kBulkMaxPacket = 64;
constexpr size_t kIsoBytes = 432;
constexpr uint32_t kHead = 0x55AAF1A5u;
constexpr uint32_t kTail = 0xAA55F055u;
constexpr uint32_t kStreamCode = 0x10000017u;
constexpr size_t kStreamPayloadBytes = 404;  // time base + 200 samples packed two a word
constexpr size_t kStreamFrameBytes = kStreamPayloadBytes + 20;
constexpr auto kFrame = milliseconds(1);
constexpr auto kPacketEvery = milliseconds(2);
// Packets from the simulator not yet made by the logger; past this many it catches up faster.
constexpr size_t kHeldBeforeCatchUp = 2;
constexpr size_t kHeldLimit = 4096;
constexpr int kUnplugIoErrors = 3;
constexpr int kInterruptEvery = 64;
// How long a claim listens for the peer turning the connection away.
constexpr int kTurnAwayWaitMs = 150;

const char* FaultHelp()
{
    return "busy | access | absent | unplug | stall-in | stall-out | split N | timeouts N | io N | "
           "out-timeout N | out-partial N | out-hang | interrupts N | hiccup MS EVERY-MS | fifo N | "
           "iso-size N | no-iso-alt | iso-refuse | iso-error N | iso-lost N | iso-repeat N | clear";
}

struct Packet {
    std::vector<uint8_t> bytes;
    Clock::time_point due;  // when the logger makes it
};

struct InFlight {
    libusb_transfer* transfer;
    int served = 0;  // packets of the transfer already given a frame
};

// Everything the stand-in knows, under one lock: it serves one logger.
struct State {
    std::mutex mutex;
    std::condition_variable changed;

    // Standing conditions.
    bool busy = false;
    bool access = false;
    bool absent = false;
    bool unplugged = false;
    bool stallIn = false;
    bool stallOut = false;
    bool outHang = false;
    bool isoRefuse = false;
    bool noIsoAlt = false;
    size_t split = 0;  // 0: bulk reads take what is there
    size_t fifoDepth = 2;
    uint16_t isoMaxPacket = uint16_t(kIsoBytes);
    int hiccupMs = 0;
    int hiccupEveryMs = 0;
    // Counted faults: the next N of their kind.
    int timeouts = 0;
    int ioErrors = 0;
    int outTimeouts = 0;
    int outPartials = 0;
    int interrupts = 0;
    int isoErrors = 0;
    int isoLost = 0;
    int isoRepeats = 0;

    // The link to the peer.
    int fd = -1;
    bool gone = false;
    int unplugIoLeft = 0;
    int altSetting = 0;
    std::deque<uint8_t> bulk;
    uint32_t sequence = 0;
    std::deque<Packet> held;  // from the simulator, not yet made by the logger
    std::deque<std::vector<uint8_t>> fifo;
    Clock::time_point lastDue{};
    std::deque<InFlight> submitted;
    std::vector<std::pair<libusb_transfer*, libusb_transfer_status>> done;
    std::vector<libusb_transfer*> leaked;

    // The bus's frame clock, running while an interface is claimed.
    std::thread clock;
    bool clockStop = false;

    // Event handling: one handler at a time; a cycle ends when the handler lets go.
    bool handling = false;
    uint64_t cycles = 0;
    long eventCalls = 0;
    Clock::time_point nextHiccup{};

    std::map<std::string, long> counts;
};

State& S()
{
    static State* s = new State();  // never destroyed: callbacks may run during exit
    return *s;
}

long ParseCount(std::istringstream& in)
{
    long n = 1;
    if (!(in >> n) || n < 0)
        n = 1;
    return n;
}

// Every transfer still queued completes: on a pulled cable with per-packet errors first.
void CompleteQueued(State& s, bool perPacketErrors)
{
    for (InFlight& f : s.submitted) {
        libusb_transfer* t = f.transfer;
        for (int i = f.served; i < t->num_iso_packets; ++i) {
            t->iso_packet_desc[i].actual_length = 0;
            t->iso_packet_desc[i].status = perPacketErrors ? LIBUSB_TRANSFER_ERROR : LIBUSB_TRANSFER_NO_DEVICE;
        }
        s.done.emplace_back(t, perPacketErrors ? LIBUSB_TRANSFER_COMPLETED : LIBUSB_TRANSFER_NO_DEVICE);
    }
    s.submitted.clear();
}

// The cable pulled: the simulator sees its host go, and the bus fails a few transfers with I/O
// errors before the device is known to be gone.
void PullCable(State& s)
{
    if (!s.gone) {
        s.unplugIoLeft = kUnplugIoErrors;
        CompleteQueued(s, true);
    }
    s.gone = true;
    if (s.fd >= 0)
        ::shutdown(s.fd, SHUT_RDWR);
}

// Applies fault words; false when a word is unknown (the rest still apply).
bool ApplyFaults(const std::string& text)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::istringstream in(text);
    std::string w;
    bool ok = true;
    while (in >> w) {
        if (w == "busy")
            s.busy = true;
        else if (w == "access")
            s.access = true;
        else if (w == "absent")
            s.absent = true;
        else if (w == "unplug") {
            s.unplugged = true;
            PullCable(s);
        } else if (w == "stall-in")
            s.stallIn = true;
        else if (w == "stall-out")
            s.stallOut = true;
        else if (w == "out-hang")
            s.outHang = true;
        else if (w == "iso-refuse")
            s.isoRefuse = true;
        else if (w == "no-iso-alt")
            s.noIsoAlt = true;
        else if (w == "split")
            s.split = size_t(ParseCount(in));
        else if (w == "fifo")
            s.fifoDepth = std::max<size_t>(1, size_t(ParseCount(in)));
        else if (w == "iso-size")
            s.isoMaxPacket = uint16_t(ParseCount(in));
        else if (w == "hiccup") {
            s.hiccupMs = int(ParseCount(in));
            s.hiccupEveryMs = int(ParseCount(in));
            s.nextHiccup = Clock::now();
        } else if (w == "timeouts")
            s.timeouts = int(ParseCount(in));
        else if (w == "io")
            s.ioErrors = int(ParseCount(in));
        else if (w == "out-timeout")
            s.outTimeouts = int(ParseCount(in));
        else if (w == "out-partial")
            s.outPartials = int(ParseCount(in));
        else if (w == "interrupts")
            s.interrupts = int(ParseCount(in));
        else if (w == "iso-error")
            s.isoErrors = int(ParseCount(in));
        else if (w == "iso-lost")
            s.isoLost = int(ParseCount(in));
        else if (w == "iso-repeat")
            s.isoRepeats = int(ParseCount(in));
        else if (w == "clear") {
            s.busy = s.access = s.absent = s.unplugged = s.stallIn = s.stallOut = false;
            s.outHang = s.isoRefuse = s.noIsoAlt = false;
            s.split = 0;
            s.fifoDepth = 2;
            s.isoMaxPacket = uint16_t(kIsoBytes);
            s.hiccupMs = s.hiccupEveryMs = 0;
            s.timeouts = s.ioErrors = s.outTimeouts = s.outPartials = s.interrupts = 0;
            s.isoErrors = s.isoLost = s.isoRepeats = 0;
        } else
            ok = false;
    }
    s.changed.notify_all();
    return ok;
}

uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutWord(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The logger makes packets at its own pace whatever the simulator's bursts: one 2 ms after the
// last, or 1 ms while it is behind, and never before the simulator sent it.
void Hold(State& s, const std::vector<uint8_t>& packet)
{
    const auto now = Clock::now();
    const auto step = s.held.size() >= kHeldBeforeCatchUp ? kFrame : kPacketEvery;
    const auto due = std::max(now, s.lastDue + step);
    s.lastDue = due;
    if (s.held.size() >= kHeldLimit) {
        s.held.pop_front();
        ++s.counts["iso-dropped"];
    }
    s.held.push_back({packet, due});
}

// The isochronous packet the logger sends for one streamed-packet frame's payload.
void QueueIsoPacket(State& s, const uint8_t* payload)
{
    std::vector<uint8_t> packet(kIsoBytes, 0);
    PutWord(packet.data(), ++s.sequence);
    std::memcpy(packet.data() + 4, payload, 4);
    std::memcpy(packet.data() + 16, payload + 4, 400);
    if (s.isoLost > 0) {
        --s.isoLost;
        ++s.counts["iso-lost"];
        return;
    }
    Hold(s, packet);
    if (s.isoRepeats > 0) {
        --s.isoRepeats;
        ++s.counts["iso-repeated"];
        Hold(s, packet);
    }
}

// Splits what the peer sent: streamed-packet frames to the isochronous queue, every other byte
// to bulk IN in order. Bytes that may still become a streamed-packet frame wait in `held`.
void Sort(State& s, std::vector<uint8_t>& held)
{
    size_t at = 0;
    while (at < held.size()) {
        size_t head = at;
        while (head + 4 <= held.size() && Word(&held[head]) != kHead)
            ++head;
        if (head + 4 > held.size()) {
            // No head: everything is bulk but a last few bytes that may begin one.
            const uint8_t headBytes[4] = {uint8_t(kHead), uint8_t(kHead >> 8), uint8_t(kHead >> 16), uint8_t(kHead >> 24)};
            size_t keep = std::min<size_t>(3, held.size() - at);
            while (keep > 0 && std::memcmp(&held[held.size() - keep], headBytes, keep) != 0)
                --keep;
            s.bulk.insert(s.bulk.end(), held.begin() + long(at), held.end() - long(keep));
            at = held.size() - keep;
            break;
        }
        s.bulk.insert(s.bulk.end(), held.begin() + long(at), held.begin() + long(head));
        at = head;
        if (held.size() - head < 12)
            break;
        const bool streamed = Word(&held[head + 4]) == kStreamCode && Word(&held[head + 8]) == kStreamPayloadBytes;
        if (!streamed) {
            s.bulk.insert(s.bulk.end(), held.begin() + long(head), held.begin() + long(head + 4));
            at = head + 4;
            continue;
        }
        if (held.size() - head < kStreamFrameBytes)
            break;
        if (Word(&held[head + kStreamFrameBytes - 4]) == kTail) {
            QueueIsoPacket(s, &held[head + 12]);
            at = head + kStreamFrameBytes;
        } else {
            s.bulk.insert(s.bulk.end(), held.begin() + long(head), held.begin() + long(head + 4));
            at = head + 4;
        }
    }
    held.erase(held.begin(), held.begin() + long(at));
}

// One 1 ms frame of the bus: the logger makes what is due, and the first queued transfer on 0x82
// gets one packet, empty when the logger has nothing.
void RunFrame(State& s, Clock::time_point frameAt)
{
    while (!s.held.empty() && s.held.front().due <= frameAt) {
        if (s.fifo.size() >= s.fifoDepth)
            ++s.counts["iso-dropped"];
        else
            s.fifo.push_back(std::move(s.held.front().bytes));
        s.held.pop_front();
    }
    if (s.gone) {
        CompleteQueued(s, false);
        return;
    }
    if (s.submitted.empty())
        return;
    InFlight& f = s.submitted.front();
    libusb_transfer* t = f.transfer;
    libusb_iso_packet_descriptor& d = t->iso_packet_desc[f.served];
    unsigned char* slot = t->buffer;
    for (int i = 0; i < f.served; ++i)
        slot += t->iso_packet_desc[i].length;
    d.actual_length = 0;
    d.status = LIBUSB_TRANSFER_COMPLETED;
    if (s.fifo.empty()) {
        ++s.counts["iso-zero-length"];
    } else {
        std::vector<uint8_t> packet = std::move(s.fifo.front());
        s.fifo.pop_front();
        if (s.isoErrors > 0) {
            --s.isoErrors;
            ++s.counts["iso-errors"];
            d.status = LIBUSB_TRANSFER_ERROR;
        } else if (packet.size() > d.length) {
            ++s.counts["iso-overflows"];
            d.status = LIBUSB_TRANSFER_OVERFLOW;
        } else {
            std::memcpy(slot, packet.data(), packet.size());
            d.actual_length = unsigned(packet.size());
            ++s.counts["iso-packets"];
        }
    }
    if (++f.served == t->num_iso_packets) {
        int total = 0;
        for (int i = 0; i < t->num_iso_packets; ++i)
            total += int(t->iso_packet_desc[i].actual_length);
        t->actual_length = total;
        s.done.emplace_back(t, LIBUSB_TRANSFER_COMPLETED);
        s.submitted.pop_front();
        s.changed.notify_all();
    }
}

void RunClock()
{
    State& s = S();
    std::unique_lock lock(s.mutex);
    auto next = Clock::now() + kFrame;
    while (!s.clockStop) {
        s.changed.wait_until(lock, next, [&] { return s.clockStop; });
        // A late wake-up still runs every frame it missed, as the host controller would have.
        const auto now = Clock::now();
        for (int missed = 0; next <= now && missed < 1000; ++missed) {
            RunFrame(s, next);
            next += kFrame;
        }
        if (next <= now)
            next = now + kFrame;
    }
}

void ReadPeer(libusb_device_handle* h)
{
    State& s = S();
    std::vector<uint8_t> held;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(h->fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        std::lock_guard lock(s.mutex);
        if (n <= 0) {
            PullCable(s);
            s.changed.notify_all();
            return;
        }
        held.insert(held.end(), buffer, buffer + n);
        Sort(s, held);
        s.changed.notify_all();
    }
}

bool PeerAddress(std::string& host, std::string& port)
{
    host = "127.0.0.1";
    port = "4000";
    if (const char* p = std::getenv("CORVIK_USB_STANDIN_PEER"); p && *p) {
        const std::string peer = p;
        const size_t colon = peer.rfind(':');
        if (colon == std::string::npos)
            return false;
        host = peer.substr(0, colon);
        port = peer.substr(colon + 1);
        return true;
    }
    if (const char* h = std::getenv("CORVIK_DEVICE_HOST"); h && *h)
        host = h;
    if (const char* p = std::getenv("CORVIK_DEVICE_PORT"); p && *p)
        port = p;
    return true;
}

int ConnectPeer()
{
    std::string host, port;
    if (!PeerAddress(host, port))
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

// True when the peer closed the connection at once, without a byte: another host has it.
bool TurnedAway(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kTurnAwayWaitMs) <= 0)
        return false;
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

libusb_device g_logger;

// One round of event handling on the calling thread, as the library does it: the first thread in
// takes the event lock, waits for something to complete (or `ready`, or the deadline) and runs the
// callbacks of everything completed, whoever submitted it; a thread that finds the lock taken waits
// until that handler lets go. `completed` is checked only where the library checks it: on taking
// the lock and while waiting for another handler.
void HandleEvents(std::unique_lock<std::mutex>& lock, Clock::time_point deadline, int* completed,
                  const std::function<bool()>& ready)
{
    State& s = S();
    auto flagged = [&] { return completed && std::atomic_ref<int>(*completed).load() != 0; };
    if (s.handling) {
        const uint64_t cycle = s.cycles;
        s.changed.wait_until(lock, deadline, [&] { return s.cycles != cycle || flagged() || (ready && ready()); });
        return;
    }
    if (flagged())
        return;
    s.handling = true;
    s.changed.wait_until(lock, deadline, [&] { return !s.done.empty() || (ready && ready()); });
    std::vector<std::pair<libusb_transfer*, libusb_transfer_status>> done;
    done.swap(s.done);
    lock.unlock();
    // Callbacks run without the stand-in's lock: they may submit again.
    for (auto& [t, status] : done) {
        t->status = status;
        if (t->callback)
            t->callback(t);
    }
    lock.lock();
    s.handling = false;
    ++s.cycles;
    s.changed.notify_all();
}

bool InFlightLocked(const State& s, const libusb_transfer* t)
{
    for (const InFlight& f : s.submitted)
        if (f.transfer == t)
            return true;
    for (const auto& d : s.done)
        if (d.first == t)
            return true;
    return false;
}

// The interface's endpoints in each alternate setting: 0 bulk only, as USB 2.0 asks of a default
// setting, and 1 with the isochronous IN endpoint.
struct Descriptors {
    libusb_endpoint_descriptor endpoints[3];
    libusb_interface_descriptor alts[2];
    libusb_interface interface;
    libusb_config_descriptor config;
};

libusb_endpoint_descriptor Endpoint(uint8_t address, uint8_t attributes, uint16_t maxPacket)
{
    libusb_endpoint_descriptor e{};
    e.bLength = LIBUSB_DT_ENDPOINT_SIZE;
    e.bDescriptorType = LIBUSB_DT_ENDPOINT;
    e.bEndpointAddress = address;
    e.bmAttributes = attributes;
    e.wMaxPacketSize = maxPacket;
    e.bInterval = 1;
    return e;
}

}  // namespace

extern "C" {

// Applies fault words at run time (tests find it with dlsym); 1 when every word was known.
int corvik_usb_standin_fault(const char* words)
{
    return words && ApplyFaults(words) ? 1 : 0;
}

// How often something happened since the library was loaded: "halts-cleared", "iso-packets"
// (packets with data completed), "iso-zero-length", "iso-dropped" (made while the logger's FIFO
// was full), "iso-refused" (submissions refused), "iso-errors", "iso-lost", "iso-repeated",
// "freed-active" (transfers freed while in flight), "closed-active" (handles closed with transfers
// in flight), "bulk-timeouts", "bulk-io-errors", "out-timeouts", "interrupted", "hiccups",
// "alt-settings", "claims", "turned-away"; and "bulk-out-timeout-ms", the longest time-out a bulk
// OUT was given.
long corvik_usb_standin_count(const char* what)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    const auto it = s.counts.find(what ? what : "");
    return it == s.counts.end() ? 0 : it->second;
}

const char* corvik_usb_standin_fault_help(void)
{
    return FaultHelp();
}

int libusb_init(libusb_context** ctx)
{
    if (const char* f = std::getenv("CORVIK_USB_STANDIN_FAULTS"); f && *f)
        (void)ApplyFaults(f);
    if (ctx)
        *ctx = new (std::nothrow) libusb_context();
    return ctx && !*ctx ? LIBUSB_ERROR_NO_MEM : 0;
}

void libusb_exit(libusb_context* ctx)
{
    delete ctx;
}

const char* libusb_strerror(int code)
{
    switch (code) {
    case LIBUSB_SUCCESS: return "Success";
    case LIBUSB_ERROR_IO: return "Input/Output Error";
    case LIBUSB_ERROR_INVALID_PARAM: return "Invalid parameter";
    case LIBUSB_ERROR_ACCESS: return "Access denied (insufficient permissions)";
    case LIBUSB_ERROR_NO_DEVICE: return "No such device (it may have been disconnected)";
    case LIBUSB_ERROR_NOT_FOUND: return "Entity not found";
    case LIBUSB_ERROR_BUSY: return "Resource busy";
    case LIBUSB_ERROR_TIMEOUT: return "Operation timed out";
    case LIBUSB_ERROR_PIPE: return "Pipe error";
    case LIBUSB_ERROR_INTERRUPTED: return "System call interrupted (perhaps due to signal)";
    case LIBUSB_ERROR_NO_MEM: return "Insufficient memory";
    default: return "Other error";
    }
}

const char* libusb_error_name(int code)
{
    switch (code) {
    case LIBUSB_SUCCESS: return "LIBUSB_SUCCESS";
    case LIBUSB_ERROR_IO: return "LIBUSB_ERROR_IO";
    case LIBUSB_ERROR_INVALID_PARAM: return "LIBUSB_ERROR_INVALID_PARAM";
    case LIBUSB_ERROR_ACCESS: return "LIBUSB_ERROR_ACCESS";
    case LIBUSB_ERROR_NO_DEVICE: return "LIBUSB_ERROR_NO_DEVICE";
    case LIBUSB_ERROR_NOT_FOUND: return "LIBUSB_ERROR_NOT_FOUND";
    case LIBUSB_ERROR_BUSY: return "LIBUSB_ERROR_BUSY";
    case LIBUSB_ERROR_TIMEOUT: return "LIBUSB_ERROR_TIMEOUT";
    case LIBUSB_ERROR_OVERFLOW: return "LIBUSB_ERROR_OVERFLOW";
    case LIBUSB_ERROR_PIPE: return "LIBUSB_ERROR_PIPE";
    case LIBUSB_ERROR_INTERRUPTED: return "LIBUSB_ERROR_INTERRUPTED";
    case LIBUSB_ERROR_NO_MEM: return "LIBUSB_ERROR_NO_MEM";
    case LIBUSB_ERROR_NOT_SUPPORTED: return "LIBUSB_ERROR_NOT_SUPPORTED";
    default: return "LIBUSB_ERROR_OTHER";
    }
}

ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list)
{
    bool absent;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        absent = s.absent || s.unplugged;
    }
    auto* devices = new (std::nothrow) libusb_device*[2];
    if (!devices)
        return LIBUSB_ERROR_NO_MEM;
    devices[0] = absent ? nullptr : &g_logger;
    devices[1] = nullptr;
    *list = devices;
    return absent ? 0 : 1;
}

void libusb_free_device_list(libusb_device** list, int)
{
    delete[] list;
}

int libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* d)
{
    if (dev != &g_logger || !d)
        return LIBUSB_ERROR_INVALID_PARAM;
    *d = {};
    d->bLength = LIBUSB_DT_DEVICE_SIZE;
    d->bDescriptorType = LIBUSB_DT_DEVICE;
    d->bcdUSB = 0x0200;
    d->bMaxPacketSize0 = 64;
    d->idVendor = kVendor;
    d->idProduct = kProduct;
    d->bNumConfigurations = 1;
    return 0;
}

libusb_device* libusb_get_device(libusb_device_handle*)
{
    return &g_logger;
}

int libusb_get_active_config_descriptor(libusb_device* dev, libusb_config_descriptor** config)
{
    if (dev != &g_logger || !config)
        return LIBUSB_ERROR_INVALID_PARAM;
    auto* d = new (std::nothrow) Descriptors();
    if (!d)
        return LIBUSB_ERROR_NO_MEM;
    State& s = S();
    std::lock_guard lock(s.mutex);
    d->endpoints[0] = Endpoint(kBulkIn, LIBUSB_TRANSFER_TYPE_BULK, kBulkMaxPacket);
    d->endpoints[1] = Endpoint(kBulkOut, LIBUSB_TRANSFER_TYPE_BULK, kBulkMaxPacket);
    d->endpoints[2] = Endpoint(kIsoIn, uint8_t(int(LIBUSB_TRANSFER_TYPE_ISOCHRONOUS) | int(LIBUSB_ISO_SYNC_TYPE_ASYNC)), s.isoMaxPacket);
    for (uint8_t alt = 0; alt < 2; ++alt) {
        libusb_interface_descriptor& a = d->alts[alt];
        a.bLength = LIBUSB_DT_INTERFACE_SIZE;
        a.bDescriptorType = LIBUSB_DT_INTERFACE;
        a.bAlternateSetting = alt;
        a.bNumEndpoints = alt == 1 && !s.noIsoAlt ? 3 : 2;
        a.bInterfaceClass = LIBUSB_CLASS_VENDOR_SPEC;
        a.endpoint = d->endpoints;
    }
    d->interface.altsetting = d->alts;
    d->interface.num_altsetting = s.noIsoAlt ? 1 : 2;
    d->config.bLength = LIBUSB_DT_CONFIG_SIZE;
    d->config.bDescriptorType = LIBUSB_DT_CONFIG;
    d->config.bNumInterfaces = 1;
    d->config.bConfigurationValue = 1;
    d->config.interface = &d->interface;
    *config = &d->config;
    return 0;
}

void libusb_free_config_descriptor(libusb_config_descriptor* config)
{
    if (!config)
        return;
    delete reinterpret_cast<Descriptors*>(reinterpret_cast<unsigned char*>(config) - offsetof(Descriptors, config));
}

int libusb_open(libusb_device* dev, libusb_device_handle** handle)
{
    if (dev != &g_logger || !handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        if (s.access)
            return LIBUSB_ERROR_ACCESS;
        if (s.unplugged)
            return LIBUSB_ERROR_NO_DEVICE;
    }
    const int fd = ConnectPeer();
    if (fd < 0)
        return LIBUSB_ERROR_NO_DEVICE;  // unplugged between the listing and the open
    auto* h = new (std::nothrow) libusb_device_handle();
    if (!h) {
        ::close(fd);
        return LIBUSB_ERROR_NO_MEM;
    }
    h->fd = fd;
    *handle = h;
    return 0;
}

int libusb_set_auto_detach_kernel_driver(libusb_device_handle*, int)
{
    return 0;
}

int libusb_claim_interface(libusb_device_handle* h, int interface)
{
    if (!h || interface != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (s.busy)
            return LIBUSB_ERROR_BUSY;
        if (s.unplugged)
            return LIBUSB_ERROR_NO_DEVICE;
    }
    if (TurnedAway(h->fd)) {
        std::lock_guard lock(s.mutex);
        ++s.counts["turned-away"];
        return LIBUSB_ERROR_BUSY;
    }
    std::lock_guard lock(s.mutex);
    if (s.unplugged)
        return LIBUSB_ERROR_NO_DEVICE;
    s.gone = false;
    s.unplugIoLeft = 0;
    s.fd = h->fd;
    s.altSetting = 0;
    s.bulk.clear();
    s.held.clear();
    s.fifo.clear();
    s.lastDue = {};
    ++s.counts["claims"];
    h->claimed = true;
    h->reader = std::thread(ReadPeer, h);
    if (!s.clock.joinable()) {
        s.clockStop = false;
        s.clock = std::thread(RunClock);
    }
    return 0;
}

int libusb_set_interface_alt_setting(libusb_device_handle* h, int interface, int alt)
{
    if (!h || !h->claimed || interface != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.gone)
        return LIBUSB_ERROR_NO_DEVICE;
    if (alt < 0 || alt > (s.noIsoAlt ? 0 : 1))
        return LIBUSB_ERROR_NOT_FOUND;
    s.altSetting = alt;
    ++s.counts["alt-settings"];
    return 0;
}

int libusb_release_interface(libusb_device_handle* h, int)
{
    return h && h->claimed ? 0 : LIBUSB_ERROR_NOT_FOUND;
}

void libusb_close(libusb_device_handle* h)
{
    if (!h)
        return;
    ::shutdown(h->fd, SHUT_RDWR);
    if (h->reader.joinable())
        h->reader.join();
    State& s = S();
    std::thread clock;
    {
        std::lock_guard lock(s.mutex);
        if (!s.submitted.empty() || !s.done.empty()) {
            ++s.counts["closed-active"];
            s.submitted.clear();
            s.done.clear();
        }
        if (s.fd == h->fd) {
            s.fd = -1;
            s.clockStop = true;
            clock.swap(s.clock);
            s.changed.notify_all();
        }
    }
    if (clock.joinable())
        clock.join();
    ::close(h->fd);
    delete h;
}

int libusb_clear_halt(libusb_device_handle*, unsigned char endpoint)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.gone)
        return LIBUSB_ERROR_NO_DEVICE;
    if (endpoint == kBulkIn)
        s.stallIn = false;
    else if (endpoint == kBulkOut)
        s.stallOut = false;
    ++s.counts["halts-cleared"];
    return 0;
}

int libusb_bulk_transfer(libusb_device_handle* h, unsigned char endpoint, unsigned char* data, int length,
                         int* transferred, unsigned int timeout)
{
    if (transferred)
        *transferred = 0;
    if (!h || !h->claimed || length < 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    State& s = S();
    std::unique_lock lock(s.mutex);
    // A timeout of 0 waits for ever in the library; a day will do here.
    const auto deadline = Clock::now() + milliseconds(timeout ? timeout : 86400000u);
    if (s.gone) {
        if (s.unplugIoLeft > 0) {
            --s.unplugIoLeft;
            return LIBUSB_ERROR_IO;
        }
        return LIBUSB_ERROR_NO_DEVICE;
    }
    if (endpoint == kBulkOut) {
        long& longest = s.counts["bulk-out-timeout-ms"];
        longest = std::max(longest, timeout ? long(timeout) : 86400000L);
        if (s.stallOut)
            return LIBUSB_ERROR_PIPE;
        size_t toSend = size_t(length);
        if (s.outHang || s.outTimeouts > 0)
            toSend = 0;
        else if (s.outPartials > 0)
            toSend = size_t(length) / 2;
        const bool timesOut = toSend < size_t(length);
        if (!s.outHang && s.outTimeouts > 0)
            --s.outTimeouts;
        else if (!s.outHang && s.outPartials > 0)
            --s.outPartials;
        lock.unlock();
        size_t sent = 0;
        while (sent < toSend) {
            const ssize_t n = ::send(h->fd, data + sent, toSend - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                lock.lock();
                PullCable(s);
                s.changed.notify_all();
                return LIBUSB_ERROR_NO_DEVICE;
            }
            sent += size_t(n);
        }
        if (transferred)
            *transferred = int(sent);
        if (!timesOut)
            return 0;
        // The rest never leaves: the logger does not take it before the time-out.
        lock.lock();
        ++s.counts["out-timeouts"];
        s.changed.wait_until(lock, deadline, [&] { return s.gone; });
        return s.gone ? LIBUSB_ERROR_NO_DEVICE : LIBUSB_ERROR_TIMEOUT;
    }
    if (endpoint != kBulkIn)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (s.stallIn)
        return LIBUSB_ERROR_PIPE;
    if (s.ioErrors > 0) {
        --s.ioErrors;
        ++s.counts["bulk-io-errors"];
        return LIBUSB_ERROR_IO;
    }
    const bool timesOut = s.timeouts > 0;
    if (timesOut) {
        --s.timeouts;
        ++s.counts["bulk-timeouts"];
    }
    // A synchronous transfer handles events while it waits, callbacks of other transfers included.
    auto ready = [&] { return s.gone || s.stallIn || (!timesOut && !s.bulk.empty()); };
    while (!ready() && Clock::now() < deadline)
        HandleEvents(lock, deadline, nullptr, ready);
    if (s.gone) {
        if (s.unplugIoLeft > 0) {
            --s.unplugIoLeft;
            return LIBUSB_ERROR_IO;
        }
        return LIBUSB_ERROR_NO_DEVICE;
    }
    if (s.stallIn)
        return LIBUSB_ERROR_PIPE;
    if (timesOut || s.bulk.empty())
        return LIBUSB_ERROR_TIMEOUT;
    size_t n = std::min(size_t(length), s.bulk.size());
    if (s.split > 0)
        n = std::min(n, s.split);
    std::copy_n(s.bulk.begin(), n, data);
    s.bulk.erase(s.bulk.begin(), s.bulk.begin() + long(n));
    if (transferred)
        *transferred = int(n);
    return 0;
}

libusb_transfer* libusb_alloc_transfer(int isoPackets)
{
    const size_t bytes = sizeof(libusb_transfer) + size_t(std::max(isoPackets, 0)) * sizeof(libusb_iso_packet_descriptor);
    void* memory = std::calloc(1, bytes);
    return static_cast<libusb_transfer*>(memory);
}

void libusb_free_transfer(libusb_transfer* t)
{
    if (!t)
        return;
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (InFlightLocked(s, t)) {
            // The library would free memory it still writes into; kept, and counted instead.
            ++s.counts["freed-active"];
            s.leaked.push_back(t);
            return;
        }
    }
    std::free(t);
}

int libusb_submit_transfer(libusb_transfer* t)
{
    if (!t || t->type != LIBUSB_TRANSFER_TYPE_ISOCHRONOUS || t->endpoint != kIsoIn || t->num_iso_packets < 1)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.gone)
        return LIBUSB_ERROR_NO_DEVICE;
    if (InFlightLocked(s, t))
        return LIBUSB_ERROR_BUSY;
    // Linux takes an isochronous transfer only on a setting that has the endpoint, and only with
    // packets the endpoint can carry.
    bool fits = s.altSetting == 1 && !s.isoRefuse;
    int total = 0;
    for (int i = 0; i < t->num_iso_packets; ++i) {
        fits = fits && t->iso_packet_desc[i].length <= s.isoMaxPacket;
        total += int(t->iso_packet_desc[i].length);
    }
    if (!fits || total > t->length) {
        ++s.counts["iso-refused"];
        return LIBUSB_ERROR_IO;
    }
    s.submitted.push_back({t, 0});
    return 0;
}

int libusb_cancel_transfer(libusb_transfer* t)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    const auto it = std::find_if(s.submitted.begin(), s.submitted.end(), [&](const InFlight& f) { return f.transfer == t; });
    if (it == s.submitted.end())
        return LIBUSB_ERROR_NOT_FOUND;
    for (int i = it->served; i < t->num_iso_packets; ++i) {
        t->iso_packet_desc[i].actual_length = 0;
        t->iso_packet_desc[i].status = LIBUSB_TRANSFER_CANCELLED;
    }
    s.submitted.erase(it);
    s.done.emplace_back(t, LIBUSB_TRANSFER_CANCELLED);
    s.changed.notify_all();
    return 0;
}

int libusb_handle_events_timeout_completed(libusb_context*, timeval* tv, int* completed)
{
    State& s = S();
    std::unique_lock lock(s.mutex);
    const auto now = Clock::now();
    if (s.hiccupMs > 0 && now >= s.nextHiccup) {
        // The calling thread is held up, as a busy machine holds up a thread now and then.
        s.nextHiccup = now + milliseconds(s.hiccupEveryMs);
        ++s.counts["hiccups"];
        const milliseconds held(s.hiccupMs);
        lock.unlock();
        std::this_thread::sleep_for(held);
        lock.lock();
    }
    if (s.interrupts > 0 || ++s.eventCalls % kInterruptEvery == 0) {
        if (s.interrupts > 0)
            --s.interrupts;
        ++s.counts["interrupted"];
        return LIBUSB_ERROR_INTERRUPTED;
    }
    const auto wait = tv ? std::chrono::microseconds(int64_t(tv->tv_sec) * 1000000 + tv->tv_usec)
                         : std::chrono::microseconds(60000000);
    HandleEvents(lock, Clock::now() + wait, completed, nullptr);
    return 0;
}

}  // extern "C"
