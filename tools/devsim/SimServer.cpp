/*
 * Runs the simulated logger behind one loopback TCP connection. A single poll loop in Run takes
 * console lines, posted commands and scheduled events, and feeds received bytes through the frame
 * parser into the device. The device's replies and data frames go out through Emit, where a
 * matching fault can drop, delay, alter, split, coalesce, pad or disconnect them. Post, AddFault
 * and Schedule share state with the loop under postMutex_, and Post and Quit write to the wake
 * pipe so that a blocked poll returns. Delayed pieces wait in pending_ and coalesced bytes wait in
 * held_; both are cleared, along with a device ResetLink, whenever a connection opens or closes.
 */
#include "tools/devsim/SimServer.h"

#include "tools/devsim/SensorModels.h"
#include "tools/devsim/TextWords.h"

#include "devicelink/protocol/CommandFrame.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

namespace code = devicelink::code;

// A delayed reply by default arrives after the longest wait the host has for any command.
constexpr int kDefaultDelayMs = 3500;
// Gap in milliseconds before the second half of a split frame is sent, used when the fault's
// argument is negative.
constexpr int kDefaultSplitMs = 50;
// Count of filler bytes put before a frame by the garbage fault when its argument is negative.
constexpr int kDefaultGarbageBytes = 8;
constexpr double kCoalesceLimit = 2.0;  // seconds a held frame waits for company

}  // namespace

// Device time is seconds since start_, so the clock given to the device, the due times in pending_
// and the event times share one origin.
SimServer::SimServer(SimDevice& device, ServerOptions options)
    : device_(device), options_(options), start_(std::chrono::steady_clock::now())
{
    // The device reads its sensors on this server's clock.
    device_.SetClock([this] { return Now(); });
    // Both pipe ends are made non-blocking: Wake then never stalls on a full pipe, and the drain
    // loop in Run ends once the pipe is empty.
    int fds[2];
    if (::pipe(fds) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        ::fcntl(wakeRead_, F_SETFL, O_NONBLOCK);
        ::fcntl(wakeWrite_, F_SETFL, O_NONBLOCK);
    }
}

SimServer::~SimServer()
{
    // The device's clock callback captures this server, so it is cleared before the server goes
    // away and the device cannot call into it afterwards.
    device_.SetClock(nullptr);
    if (connFd_ >= 0)
        ::close(connFd_);
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

// The same text is printed in the program's --help and after any console command that is not
// recognised.
const char* SimServer::ControlHelp()
{
    return "  plug <channel 0-3> <model> [option=value ...] [<signal> [parameter=value ...]]\n"
           "  pull <channel 0-3>\n"
           "  replug <channel 0-3>       plug the sensor last pulled from it in again\n"
           "  signal <channel 0-3> <signal> [parameter=value ...]\n"
           "                             the plugged sensor measures this from now on\n"
           "  disconnect                 close the connection to the host (a cable pulled)\n"
           "  hello                      send a device hello\n"
           "  stop                       stop what runs and ask the host to stop\n"
           "  fault <code> <action> [argument] [times N|always]\n"
           "                             actions: drop, delay [ms], badchecksum, split [ms],\n"
           "                             coalesce, garbage [bytes], disconnect\n"
           "  delivery <block|sets|bulk|channel>\n"
           "  read-reply <narrow|wide>\n"
           "  status                     channels, status word, connection\n"
           "  quit\n";
}

void SimServer::SetLogger(std::function<void(const std::string&)> log)
{
    log_ = std::move(log);
}

void SimServer::Log(const std::string& line)
{
    // With no logger set, plug errors, status replies and verbose lines are discarded.
    if (log_)
        log_(line);
}

double SimServer::Now() const
{
    // A steady clock is used so that changes to the system clock do not move device time.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Binds to the loopback address only, with a backlog of 4. SO_REUSEADDR lets a restarted simulator
// take the port at once. Port 0 lets the system choose a port, which is why the bound port is read
// back with getsockname into port_.
bool SimServer::Listen(std::string& error)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(options_.port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(listenFd_, 4) != 0) {
        // The socket is closed and listenFd_ is set to -1, so that Run and the destructor treat
        // the server as not listening.
        error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port) + ": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

// One byte makes the pipe readable and ends a poll in Run; a failed write is ignored because a
// full pipe is already readable.
void SimServer::Wake()
{
    if (wakeWrite_ >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &b, 1);
    }
}

// Also called from the signal handler; Run checks quit_ at the top of each pass and again just
// before polling.
void SimServer::Quit()
{
    quit_ = true;
    Wake();
}

// Posted commands run later on the loop's thread in RunPosted, in the order they were posted.
void SimServer::Post(std::string command)
{
    {
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(command));
    }
    Wake();
}

void SimServer::AddFault(const Fault& fault)
{
    std::lock_guard lock(postMutex_);
    faults_.Add(fault);
}

// The stable sort keeps events with equal times in the order given; any earlier schedule is
// replaced.
void SimServer::Schedule(std::vector<ScheduledCommand> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const ScheduledCommand& a, const ScheduledCommand& b) { return a.at < b.at; });
    std::lock_guard lock(postMutex_);
    events_ = std::move(events);
}

// A new host starts clean: partial input in the parser, delayed pieces and held bytes from the
// previous host are discarded, and ResetLink stops whatever the device was running. TCP_NODELAY
// sends each small frame at once instead of batching it.
void SimServer::Accept()
{
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connFd_ = fd;
    parser_.Clear();
    pending_.clear();
    held_.clear();
    device_.ResetLink();
    ++connections_;
    connected_ = true;
    if (options_.verbose)
        Log("connection " + std::to_string(connections_.load()) + " opened");
}

void SimServer::TurnAway()
{
    // A host that just closed its connection has made room: its end is read before the newcomer
    // is judged, so that a quick reconnect is served and not turned away.
    while (connFd_ >= 0) {
        pollfd p{connFd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
            break;
        ReadConnection();
    }
    // Reading may have found the old host's close, which frees the slot; the waiting newcomer is
    // then accepted normally.
    if (connFd_ < 0) {
        Accept();
        return;
    }
    // One host at a time, as on USB: the newcomer's connection is closed before it hears anything.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    ++turnedAway_;
    ::close(fd);
    if (options_.verbose)
        Log("another host turned away: the logger is in use");
}

// Returns at once when no connection is open, so read errors, send errors, faults, the console and
// the end of Run can all call it.
void SimServer::CloseConnection(const char* why)
{
    if (connFd_ < 0)
        return;
    ::close(connFd_);
    connFd_ = -1;
    connected_ = false;
    pending_.clear();
    held_.clear();
    device_.ResetLink();
    if (options_.verbose)
        Log(std::string("connection closed: ") + why);
}

// One recv reads up to 64 KiB. The parser keeps an incomplete frame for the next read, and every
// complete frame in this chunk is handled with the same receive time. The replies are collected
// and emitted together afterwards.
void SimServer::ReadConnection()
{
    uint8_t buffer[65536];
    const ssize_t n = ::recv(connFd_, buffer, sizeof buffer, 0);
    // A result of 0 means the host closed its end; EINTR and EAGAIN leave the connection open for
    // the next poll.
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        CloseConnection(n == 0 ? "by the host" : "read error");
        return;
    }
    std::vector<OutFrame> out;
    const double now = Now();
    parser_.Feed(std::span(buffer, size_t(n)), [&](const HostFrame& frame) {
        device_.HandleCommand(frame.code, frame.payload, now, out);
    });
    Emit(out);
}

// Held bytes are sent first, joined in front of these, so the host sees frames in order. For
// example, held frames A and B plus new frame C go out as A B C in one buffer. The loop resends
// after partial writes and EINTR, and MSG_NOSIGNAL turns a closed peer into an error instead of
// SIGPIPE.
void SimServer::SendNow(std::vector<uint8_t> bytes)
{
    if (connFd_ < 0)
        return;
    if (!held_.empty()) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        bytes.swap(held_);
        held_.clear();
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(connFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            CloseConnection("write error");
            return;
        }
        sent += size_t(n);
    }
}

// Each frame's trigger code is offered to the fault table. A fault returned by Take replaces the
// normal send for that frame only. Once the connection is gone, the remaining frames are not sent.
void SimServer::Emit(std::vector<OutFrame>& frames)
{
    for (OutFrame& frame : frames) {
        if (connFd_ < 0)
            return;
        std::optional<Fault> fault;
        {
            std::lock_guard lock(postMutex_);
            fault = faults_.Take(frame.trigger);
        }
        if (!fault) {
            SendNow(std::move(frame.bytes));
            continue;
        }
        if (options_.verbose)
            Log(std::string("fault ") + FaultActionName(fault->action) + " on a reply to "
                + std::to_string(frame.trigger));
        const double now = Now();
        auto& bytes = frame.bytes;
        switch (fault->action) {
        case FaultAction::Drop:
            break;
        case FaultAction::Delay:
            // Example: argument 200 at now = 10.0 makes the frame due at 10.2 s; a negative
            // argument uses the 3.5 s default.
            pending_.push_back({now + (fault->argument < 0 ? kDefaultDelayMs : fault->argument) / 1000.0,
                                std::move(bytes)});
            break;
        case FaultAction::BadChecksum: {
            // Adds one to the little-endian 32-bit word that starts 8 bytes before the end of the
            // frame, then sends the frame.
            const size_t at = bytes.size() - 8;
            platform::WriteLE32(bytes, at, platform::ReadLE32(bytes, at) + 1);
            SendNow(std::move(bytes));
            break;
        }
        case FaultAction::Split: {
            // Example: a 21-byte frame sends its first 10 bytes now and the other 11 after the
            // gap, 50 ms by default.
            const size_t half = bytes.size() / 2;
            std::vector<uint8_t> rest(bytes.begin() + std::ptrdiff_t(half), bytes.end());
            bytes.resize(half);
            SendNow(std::move(bytes));
            pending_.push_back({now + (fault->argument < 0 ? kDefaultSplitMs : fault->argument) / 1000.0,
                                std::move(rest)});
            break;
        }
        // heldSince_ records when the first frame entered an empty hold. The held bytes leave with
        // the next SendNow or, in FlushPending, after kCoalesceLimit seconds.
        case FaultAction::Coalesce:
            if (held_.empty())
                heldSince_ = now;
            held_.insert(held_.end(), bytes.begin(), bytes.end());
            break;
        case FaultAction::Garbage: {
            // The filler is bytes of 0x5A put in front of the frame and sent in the same buffer.
            std::vector<uint8_t> noisy(size_t(fault->argument < 0 ? kDefaultGarbageBytes : fault->argument), 0x5A);
            noisy.insert(noisy.end(), bytes.begin(), bytes.end());
            SendNow(std::move(noisy));
            break;
        }
        // Closing here drops this frame and every later frame in the batch.
        case FaultAction::Disconnect:
            CloseConnection("fault");
            return;
        }
    }
}

void SimServer::FlushPending()
{
    const double now = Now();
    // Delayed pieces go out in the order they were queued once due.
    while (!pending_.empty() && pending_.front().due <= now) {
        std::vector<uint8_t> bytes = std::move(pending_.front().bytes);
        pending_.pop_front();
        SendNow(std::move(bytes));
    }
    // Held bytes are released after 2 seconds even when no other frame has come to carry them.
    if (!held_.empty() && now - heldSince_ >= kCoalesceLimit) {
        std::vector<uint8_t> bytes;
        bytes.swap(held_);
        SendNow(std::move(bytes));
    }
}

// At end of input or on a read error, inputFd_ becomes -1 and stdin is no longer polled; the
// server keeps running.
void SimServer::ReadInput()
{
    char buffer[1024];
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        inputFd_ = -1;
        return;
    }
    inputLine_.append(buffer, size_t(n));
    size_t eol;
    // Each complete line is executed in turn, and the unfinished tail stays in inputLine_.
    while ((eol = inputLine_.find('\n')) != std::string::npos) {
        const std::string line = inputLine_.substr(0, eol);
        inputLine_.erase(0, eol + 1);
        Execute(line);
    }
    // A tail over 4096 characters with no newline is discarded.
    if (inputLine_.size() > 4096)
        inputLine_.clear();
}

// The queue is swapped out under the lock so that Execute runs without holding postMutex_. Execute
// takes that mutex again through AddFault and Emit, and std::mutex cannot be locked twice by one
// thread.
void SimServer::RunPosted()
{
    std::vector<std::string> commands;
    {
        std::lock_guard lock(postMutex_);
        commands.swap(posted_);
    }
    for (const std::string& c : commands)
        Execute(c);
}

// The events are sorted, so the first one that is not yet due ends the pass. Each event is removed
// under the lock before it runs, which lets it call Execute without holding postMutex_.
void SimServer::RunDueEvents()
{
    const double now = Now();
    while (true) {
        std::string command;
        {
            std::lock_guard lock(postMutex_);
            if (events_.empty() || events_.front().at > now)
                return;
            command = events_.front().command;
            events_.erase(events_.begin());
        }
        Execute(command);
    }
}

// Each verb checks its word count and argument form, and any mismatch falls through to the
// unknown-command message. Frames from hello and stop are collected in out and pass through Emit,
// so faults apply to them too.
void SimServer::Execute(const std::string& command)
{
    const std::vector<std::string> w = SplitWords(command);
    if (w.empty())
        return;
    const std::string& verb = w[0];
    uint64_t channel = 0;
    std::string error;
    std::vector<OutFrame> out;
    if (verb == "quit") {
        quit_ = true;
    } else if (verb == "plug" && w.size() >= 3 && ParseUnsigned(w[1], channel)) {
        SensorSpec spec;
        // The spec is the raw rest of the line, starting at the model word found after the channel
        // word, so the parser sees options and signal parameters as typed; for example, "plug 1
        // photogate" passes "photogate".
        const size_t at = command.find(w[2], command.find(w[1]) + w[1].size());
        if (!ParseSensorSpec(command.substr(at), spec, error) || !device_.Plug(int(channel), spec, error))
            Log("plug: " + error);
    } else if (verb == "pull" && w.size() == 2 && ParseUnsigned(w[1], channel)) {
        if (!device_.Pull(int(channel)))
            Log("pull: channel must be 0..3");
    } else if (verb == "replug" && w.size() == 2 && ParseUnsigned(w[1], channel)) {
        if (!device_.Replug(int(channel)))
            Log("replug: no sensor was pulled from that channel");
    } else if (verb == "signal" && w.size() >= 3 && ParseUnsigned(w[1], channel)) {
        SignalSpec signal;
        // As for plug: the signal text starts at the third word of the raw line.
        const size_t at = command.find(w[2], command.find(w[1]) + w[1].size());
        if (!ParseSignal(command.substr(at), signal, error))
            Log("signal: " + error);
        else if (!device_.SetSignal(int(channel), signal))
            Log("signal: no sensor on that channel");
    } else if (verb == "disconnect" && w.size() == 1) {
        CloseConnection("by the console");
    } else if (verb == "hello" && w.size() == 1) {
        device_.SendHello(out);
    } else if (verb == "stop" && w.size() == 1) {
        device_.RequestStop(out);
    } else if (verb == "fault" && w.size() >= 3) {
        Fault fault;
        // The fault text runs from the trigger-code word to the end of the line.
        if (ParseFault(command.substr(command.find(w[1])), fault, error))
            AddFault(fault);
        else
            Log("fault: " + error);
    } else if (verb == "delivery" && w.size() == 2) {
        Delivery d;
        if (ParseDelivery(w[1], d))
            device_.SetDelivery(d);
        else
            Log("delivery: block, sets, bulk or channel");
    } else if (verb == "read-reply" && w.size() == 2 && (w[1] == "narrow" || w[1] == "wide")) {
        device_.SetWideReadReply(w[1] == "wide");
    } else if (verb == "status" && w.size() == 1) {
        std::string text = "status word 0x";
        char hex[16];
        // Shown as eight uppercase hex digits.
        std::snprintf(hex, sizeof hex, "%08X", device_.StatusWord());
        text += hex;
        for (int c = 0; c < devicelink::kChannelCount; ++c) {
            const std::string model = device_.SensorModel(c);
            text += ", channel " + std::to_string(c) + ": " + (model.empty() ? "empty" : model);
        }
        text += connected_ ? ", host connected" : ", no host";
        Log(text);
    } else {
        Log("unknown command '" + command + "'; commands:\n" + ControlHelp());
    }
    Emit(out);
}

// Each pass first runs posted and due commands. While a host is connected, it then sends the
// device's data due by now and releases delayed and held bytes, and only then polls.
void SimServer::Run()
{
    if (options_.verbose)
        Log("listening on 127.0.0.1:" + std::to_string(Port()));
    while (!quit_) {
        RunPosted();
        RunDueEvents();
        if (connFd_ >= 0) {
            std::vector<OutFrame> out;
            device_.Advance(Now(), out);
            Emit(out);
            FlushPending();
        }
        if (quit_)
            break;

        // fds[0] is always the wake pipe, and fds[1] is the listening socket when no host is
        // connected, otherwise the connection. The input and guard entries are optional, so their
        // positions are kept in inputAt and guardAt.
        pollfd fds[4];
        nfds_t count = 0;
        fds[count++] = {wakeRead_, POLLIN, 0};
        const bool listening = connFd_ < 0 && listenFd_ >= 0;
        fds[count++] = {listening ? listenFd_ : connFd_, POLLIN, 0};
        const bool watching = inputFd_ >= 0;
        const nfds_t inputAt = count;
        if (watching)
            fds[count++] = {inputFd_, POLLIN, 0};
        // While a host is served, a second one is heard only to be turned away.
        const bool guarding = !listening && listenFd_ >= 0;
        const nfds_t guardAt = count;
        if (guarding)
            fds[count++] = {listenFd_, POLLIN, 0};
        // The timeout runs to the earliest of the next event, the device's next data, the first
        // delayed piece and the end of the coalesce wait. It is rounded up to whole milliseconds
        // and held to 0..60000; for example, 0.4 ms ahead gives 1. With nothing due, the wait has
        // no limit.
        int timeoutMs = -1;
        double due = std::numeric_limits<double>::infinity();
        {
            std::lock_guard lock(postMutex_);
            if (!events_.empty())
                due = events_.front().at;
        }
        if (connFd_ >= 0) {
            due = std::min(due, device_.NextDue());
            if (!pending_.empty())
                due = std::min(due, pending_.front().due);
            if (!held_.empty())
                due = std::min(due, heldSince_ + kCoalesceLimit);
        }
        if (std::isfinite(due))
            timeoutMs = int(std::clamp(std::ceil((due - Now()) * 1000.0), 0.0, 60000.0));
        const int ready = ::poll(fds, count, timeoutMs);
        // A timeout or EINTR starts the next pass; any other poll error ends the loop.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // The pipe is emptied so that the next poll blocks again.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (listening)
                Accept();
            else
                ReadConnection();
        }
        if (watching && (fds[inputAt].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadInput();
        if (guarding && (fds[guardAt].revents & POLLIN))
            TurnAway();
    }
    // Any connection still open is closed, which also resets the device link.
    CloseConnection("simulator stopping");
}

}  // namespace devsim
