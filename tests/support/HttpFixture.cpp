/*
 * Runs the scripted HTTP server that the header declares. The constructor opens a loopback
 * listener and starts Run on a thread. Run polls in 20 ms slices so it notices stop_ soon, and it
 * answers one connection at a time. Answer reads until the blank line that ends the head and takes
 * the path between the first two spaces. It then records the head and copies the route under the
 * mutex it shares with Serve and Requests, and writes the status line, headers and as much body as
 * the route allows. The destructor sets stop_ and joins the thread before closing the listener.
 */
#include "tests/support/HttpFixture.h"

#include "tests/support/LoopbackListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 20;

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

void SendAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL stops a client that hung up from raising SIGPIPE. A failed or zero-byte
        // send drops the rest without a report.
        const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        data += sent;
        n -= size_t(sent);
    }
}

}  // namespace

HttpFixture::HttpFixture()
{
    listener_ = ListenOnLoopback(port_, 4);
    thread_ = std::thread([this] { Run(); });
}

HttpFixture::~HttpFixture()
{
    stop_ = true;
    thread_.join();
    close(listener_);
}

void HttpFixture::Serve(const std::string& path, Route route)
{
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::vector<std::string> HttpFixture::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpFixture::Run()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Answer(fd);
        close(fd);
    }
}

void HttpFixture::Answer(int fd)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, size_t(n));
    }
    const size_t start = head.find(' ') + 1;
    const std::string path = head.substr(start, head.find(' ', start) - start);
    Route route;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        const auto it = routes_.find(path);
        // The route is copied under the lock, so Serve may replace routes while this response is
        // being written. Unknown paths get a 404 with a short body sent whole.
        route = it != routes_.end() ? it->second : Route{404, "no such file", -1, false};
    }
    const std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status)
        + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(route.body.size())
        + "\r\nConnection: close\r\n\r\n";
    SendAll(fd, response.data(), response.size());
    // With cutAfter 5 and a 10-byte body, Content-Length still says 10 but only 5 bytes go out.
    const size_t sent = route.cutAfter < 0 ? route.body.size() : std::min(route.body.size(), size_t(route.cutAfter));
    SendAll(fd, route.body.data(), sent);
    if (!route.stall)
        return;
    // Hold the connection, sending nothing, until the client hangs up.
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        // A read of zero or an error means the client closed. Anything it sends meanwhile is
        // discarded.
        if (poll(&p, 1, kPollMs) > 0 && recv(fd, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}
