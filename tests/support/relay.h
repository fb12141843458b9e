// A relay on 127.0.0.1 between the board and a server's TCP port, standing
// for the network and for a server that is slow or stops on one statement:
// - each connection's greeting can come late, as from a server that looks its
//   client's name up in a DNS server that does not answer before it greets:
//   slow, not silent;
// - the first piece the client sends that holds a chosen text can be held
//   until it is let go: the client gives the statement up after its answer
//   wait, and the server still carries it out when it comes, as a server
//   that was stopped on that statement and runs again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace support {

class Relay {
public:
    // Listens on a free port of 127.0.0.1 and forwards every connection to
    // `serverPort` there.
    explicit Relay(int serverPort);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return port_; }

    // From now on, each new connection reaches the server `delay` after the
    // client connected (zero: at once), so that its greeting comes that late
    // and the server's own wait for the client's answer starts only then, as
    // after a name lookup that the server waits out before it greets.
    void holdGreeting(std::chrono::milliseconds delay);

    // The next piece the client sends that holds `text` waits before it goes
    // to the server, until release() or until `limit` has passed; once one is
    // caught the hold is spent. A client that gives up meanwhile closes its
    // end: the piece still goes to the server, then the end of the stream.
    void holdStatement(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(90));
    // The next piece the client sends that holds `text` ends its connection
    // at once, as a network that breaks there: with `carriedOut` the piece
    // still reaches the server, which carries the statement out and then
    // finds the connection gone, else the server never gets it. Either way
    // the client hears nothing but the end of the stream. Once one is caught
    // the cut is spent; waitHeld() tells when.
    void cutAt(const std::string& text, bool carriedOut);
    // Waits at most `timeout` until the armed hold has caught its piece.
    bool waitHeld(std::chrono::milliseconds timeout);
    // Lets a caught piece go on (and disarms a hold not yet caught).
    void release();
    // Loses a caught piece, as a network that broke under it: the server
    // never gets it, only the end of the stream (and disarms a hold not yet
    // caught).
    void drop();
    // Whether a caught piece has gone to the server.
    bool forwarded();

    // Connections accepted so far.
    int connections();
    // The most connections whose greetings were held back at one time: the
    // greetings that a client waited for side by side.
    int mostGreetingsHeldAtOnce();

    // What became of a connection's greeting.
    enum class Greeting {
        Held,    // held back, its client still waiting for it
        GivenUp, // its client left before the greeting came
        Came,    // the server greeted a client that waited for it
        NoServer // the server could not be reached
    };
    // Each connection's, in the order they came.
    std::vector<Greeting> greetings();

private:
    struct Link;
    void acceptLoop();
    void connectServer(const std::shared_ptr<Link>& link);
    void pump(const std::shared_ptr<Link>& link, bool fromClient);

    int serverPort_ = 0;
    int listenFd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::chrono::milliseconds greetingDelay_{0};
    std::string holdText_;
    std::chrono::milliseconds holdLimit_{0};
    bool armed_ = false;
    bool caught_ = false;
    bool released_ = false;
    bool dropped_ = false;
    bool cut_ = false;
    bool forwarded_ = false;
    int accepted_ = 0;
    int heldNow_ = 0;
    int mostHeld_ = 0;
    std::vector<std::shared_ptr<Link>> links_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// A greeting's state by its name, in a test's failure message.
void PrintTo(Relay::Greeting greeting, std::ostream* out);

} // namespace support
