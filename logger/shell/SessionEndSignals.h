#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// The desktop ends a session (a logout, a shutdown) by sending the program SIGTERM, and a closed
// terminal sends SIGHUP. While one of these watchers lives, either signal is taken on the UI
// thread, as an event, instead of killing the program mid-run: the handler only writes a byte
// into a pipe, and the watcher calls `onEnd` when the byte arrives. The signals' earlier
// handling is put back when the watcher goes. One watcher at a time.
namespace shell {

class SessionEndSignals : public QObject {
public:
    SessionEndSignals(std::function<void()> onEnd, QObject* parent = nullptr);
    ~SessionEndSignals() override;
    SessionEndSignals(const SessionEndSignals&) = delete;
    SessionEndSignals& operator=(const SessionEndSignals&) = delete;

    // False when the signals could not be taken (they then end the program as before).
    bool Watching() const { return notifier_ != nullptr; }

private:
    void Drain();

    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace shell
