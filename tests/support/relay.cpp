#include "support/relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace support {

// One relayed connection: the client's socket and the one to the server,
// made after the greeting's delay (-1 until then, and when it failed). The
// last of its two pumps to end closes both.
struct Relay::Link {
    std::mutex mutex;
    std::condition_variable connected;
    int client = -1;
    int server = -1;
    bool connecting = true;
    std::chrono::milliseconds delay{0};
    // Counts the pumps still using the sockets: the first to end leaves 1 and closes nothing, the
    // second reaches 0 and closes both.
    int running = 2;
    bool closed = false;
    Greeting greeting = Greeting::Held; // once the delay has passed

    // Whether the client has closed its end. Nothing comes from a database
    // client before its greeting, so anything to read is the end. Under `mutex`.
    bool clientLeft() const
    {
        char byte = 0;
        // Peeking leaves any byte in place for the pump, and MSG_DONTWAIT keeps the caller from
        // blocking under the mutex. A result of 0 is an orderly close; EAGAIN means the client is
        // still there and silent.
        const ssize_t got = ::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

    void shutdownBoth()
    {
        std::lock_guard lock(mutex);
        // Once closed, the descriptor numbers may already belong to other sockets, which a
        // shutdown here would hit.
        if (closed)
            return;
        ::shutdown(client, SHUT_RDWR);
        if (server >= 0)
            ::shutdown(server, SHUT_RDWR);
    }
    void pumpEnded()
    {
        std::lock_guard lock(mutex);
        if (--running > 0)
            return;
        ::close(client);
        if (server >= 0)
            ::close(server);
        closed = true;
    }
};

namespace {

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // A send may take only part of the data, so the loop goes on from there: of 1000 bytes
        // with 600 taken, 400 remain. Without MSG_NOSIGNAL, a peer that has gone would raise
        // SIGPIPE and by default end the test program.
        const ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

} // namespace

Relay::Relay(int serverPort) : serverPort_(serverPort)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose a free port; getsockname then reads the choice back into the
    // same address. This is done before the thread starts, so the port is known once the
    // constructor returns.
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("the relay cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

Relay::~Relay()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    const char byte = 0;
    // The accept loop sleeps in poll without a timeout and does not watch the condition variable,
    // so a byte in the pipe wakes it.
    [[maybe_unused]] const auto woke = ::write(wake_[1], &byte, 1);
    // Joined before the links are copied: after this no link or thread is added, so threads_ can
    // be walked without the lock.
    acceptor_.join();
    std::vector<std::shared_ptr<Link>> links;
    {
        std::lock_guard lock(mutex_);
        links = links_;
    }
    // Shutting the sockets down ends a recv that is blocking a pump, which would otherwise hold up
    // the joins below.
    for (const auto& link : links)
        link->shutdownBoth();
    for (auto& t : threads_)
        t.join();
    ::close(listenFd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void Relay::holdGreeting(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    greetingDelay_ = delay;
}

void Relay::holdStatement(const std::string& text, std::chrono::milliseconds limit)
{
    std::lock_guard lock(mutex_);
    holdText_ = text;
    holdLimit_ = limit;
    armed_ = true;
    // Each arming catches one piece only; clearing this lets a later call catch again.
    caught_ = false;
    released_ = false;
    dropped_ = false;
    cut_ = false;
    forwarded_ = false;
}

bool Relay::waitHeld(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return caught_; });
}

void Relay::release()
{
    {
        std::lock_guard lock(mutex_);
        // If nothing was caught yet, disarming lets the statement pass without a stop when it
        // comes.
        released_ = true;
        armed_ = false;
    }
    changed_.notify_all();
}

void Relay::drop()
{
    {
        std::lock_guard lock(mutex_);
        dropped_ = true;
        released_ = true;
        armed_ = false;
    }
    changed_.notify_all();
}

void Relay::cutAt(const std::string& text, bool carriedOut)
{
    holdStatement(text);
    std::lock_guard lock(mutex_);
    // Released in advance, so the pump that catches the text does not wait but goes straight on to
    // lose the piece or to cut the client off.
    released_ = true;
    dropped_ = !carriedOut;
    cut_ = carriedOut;
}

bool Relay::forwarded()
{
    std::lock_guard lock(mutex_);
    return forwarded_;
}

int Relay::connections()
{
    std::lock_guard lock(mutex_);
    return accepted_;
}

int Relay::mostGreetingsHeldAtOnce()
{
    std::lock_guard lock(mutex_);
    return mostHeld_;
}

void Relay::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        auto link = std::make_shared<Link>();
        link->client = client;
        std::lock_guard lock(mutex_);
        link->delay = greetingDelay_;
        ++accepted_;
        // Counted at accept, under the lock, and taken back when the delay ends. Two clients
        // accepted within one delay bring heldNow_ to 2, and mostHeld_ stays 2 after both have
        // gone on.
        if (link->delay.count() > 0)
            mostHeld_ = std::max(mostHeld_, ++heldNow_);
        links_.push_back(link);
        threads_.emplace_back([this, link] { pump(link, true); });
        threads_.emplace_back([this, link] { pump(link, false); });
    }
}

// Connects the link to the server once its greeting's delay has passed (at
// once when the relay ends meanwhile: the connection then ends too).
void Relay::connectServer(const std::shared_ptr<Link>& link)
{
    bool stopping = false;
    {
        std::unique_lock lock(mutex_);
        // Gives false when the delay simply runs out and true when the relay is stopping; with a
        // delay of 0 it returns at once.
        stopping = changed_.wait_for(lock, link->delay, [this] { return stopping_; });
        if (link->delay.count() > 0)
            --heldNow_;
    }
    int server = stopping ? -1 : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = loopback(serverPort_);
    if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(server);
        server = -1;
    }
    {
        std::lock_guard lock(link->mutex);
        link->server = server;
        link->connecting = false;
        // The client is checked only after the connect succeeded, so a client that left during the
        // delay counts as GivenUp, but as NoServer if the server could not be reached.
        link->greeting = server < 0 ? Greeting::NoServer : link->clientLeft() ? Greeting::GivenUp : Greeting::Came;
    }
    link->connected.notify_all();
}

std::vector<Relay::Greeting> Relay::greetings()
{
    std::vector<std::shared_ptr<Link>> links;
    {
        std::lock_guard lock(mutex_);
        links = links_;
    }
    std::vector<Greeting> out;
    for (const auto& link : links) {
        std::lock_guard lock(link->mutex);
        // A link still Held has not been judged by connectServer yet, so its client is checked
        // now. Its socket is still open, as no pump ends before the connecting is over.
        out.push_back(link->greeting == Greeting::Held && link->clientLeft() ? Greeting::GivenUp : link->greeting);
    }
    return out;
}

void Relay::pump(const std::shared_ptr<Link>& link, bool fromClient)
{
    if (fromClient) {
        std::unique_lock lock(link->mutex);
        link->connected.wait(lock, [&] { return !link->connecting; });
    } else {
        connectServer(link);
    }
    if (link->server < 0) {
        ::shutdown(link->client, SHUT_RDWR);
        link->pumpEnded();
        return;
    }
    const int in = fromClient ? link->client : link->server;
    const int out = fromClient ? link->server : link->client;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(in, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::string_view piece(buffer, static_cast<std::size_t>(got));
        bool held = false;
        bool lost = false;
        bool cut = false;
        {
            std::unique_lock lock(mutex_);
            // The text is looked for within one read, of at most 16384 bytes, and only in what the
            // client sends.
            if (fromClient && armed_ && !caught_ && piece.find(holdText_) != std::string_view::npos) {
                caught_ = true;
                held = true;
                changed_.notify_all();
                // The wait gives up the mutex, so other links go on meanwhile. If the limit passes
                // without release() or drop(), dropped_ is still false and the piece is sent on.
                changed_.wait_for(lock, holdLimit_, [this] { return released_ || stopping_; });
                armed_ = false;
                lost = dropped_;
                cut = cut_;
            }
        }
        if (lost)
            break;
        // The client's end first: nothing the server answers reaches it.
        if (cut)
            ::shutdown(link->client, SHUT_RDWR);
        const bool sent = sendAll(out, buffer, static_cast<std::size_t>(got));
        if (held) {
            {
                // Set only after the send, so forwarded() stays false for as long as the statement
                // is held, and also when it is dropped.
                std::lock_guard lock(mutex_);
                forwarded_ = sent;
            }
            changed_.notify_all();
        }
        if (!sent || cut)
            break;
    }
    ::shutdown(out, SHUT_WR);
    link->pumpEnded();
}

void PrintTo(Relay::Greeting greeting, std::ostream* out)
{
    // Indexed by the enumerator's value, so the names must keep the order of the enum. GoogleTest
    // finds this function by its name and prints the word in failure messages.
    static const char* const names[] = {"Held", "GivenUp", "Came", "NoServer"};
    *out << names[static_cast<int>(greeting)];
}

} // namespace support
