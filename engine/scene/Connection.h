// Connections: scoped links from a source of calls (an event list, a signal) to a listener.
//
// Model: a source hands out a Connection when something subscribes; the connection undoes the
// subscription when it is disconnected or destroyed, whichever comes first, and exactly once.
// A component keeps the connections of its subscriptions (Component::Listen) and drops them
// when it is destroyed, right after its OnDestroy hook, so a handler of a destroyed component
// can never run.
//
// Contract for sources: the disconnect action may run at any time on the main thread, while
// the source is alive. A source that can die before its connections (none in this engine:
// event lists live for the whole run) must not hand them out.
//
// Not here: the sources themselves, thread safety (everything runs on the main thread).
#pragma once

#include <functional>
#include <utility>

namespace engine {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    bool connected() const { return static_cast<bool>(disconnect_); }

    // Undoes the subscription now; later calls do nothing.
    void Disconnect() {
        if (auto action = std::exchange(disconnect_, nullptr)) action();
    }

private:
    std::function<void()> disconnect_;
};

}  // namespace engine
