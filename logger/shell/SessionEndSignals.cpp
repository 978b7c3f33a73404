/*
 * Routes SIGTERM and SIGHUP to the Qt event loop through a self-pipe. The constructor opens the
 * process-wide non-blocking pipe once, watches its read end with a socket notifier, and installs a
 * handler that only writes one byte, saving the earlier actions for the destructor to restore.
 * Drain empties the pipe and then calls the callback once per wake-up, however many signals
 * arrived.
 */
#include "logger/shell/SessionEndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// The pipe lives as long as the process: a signal may come while a watcher is being replaced.
int g_pipe[2] = {-1, -1};

extern "C" void OnSessionEndSignal(int)
{
    // The write may change errno, so it is restored for the interrupted code.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a byte that ends the session.
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

bool OpenPipe()
{
    if (g_pipe[0] >= 0)
        return true;
    // Non-blocking, so the handler never stalls on a full pipe and Drain's loop ends once the pipe
    // is empty.
    return ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) == 0;
}

}  // namespace

struct SessionEndSignals::Saved {
    struct sigaction before[kSignalCount];
    bool taken[kSignalCount] = {};
};

SessionEndSignals::SessionEndSignals(std::function<void()> onEnd, QObject* parent)
    : QObject(parent), onEnd_(std::move(onEnd)), saved_(std::make_unique<Saved>())
{
    if (!OpenPipe())
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEndSignals::Drain);
    struct sigaction action = {};
    action.sa_handler = OnSessionEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i)
        saved_->taken[i] = ::sigaction(kSignals[i], &action, &saved_->before[i]) == 0;
}

SessionEndSignals::~SessionEndSignals()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (saved_->taken[i])
            ::sigaction(kSignals[i], &saved_->before[i], nullptr);
    }
}

void SessionEndSignals::Drain()
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (onEnd_)
        onEnd_();
}

}  // namespace shell
