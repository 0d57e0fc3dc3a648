// An event collector on 127.0.0.1 for upload tests and benchmarks (cpp-httplib).
//
//     testsupport::LoopbackCollector collector;
//     collector.Script({500, 500, LoopbackCollector::kHang});   // the next three requests
//     ... upload to collector.url() ...
//     collector.WaitFor([&] { return collector.accepted().size() == 5; });
// Each POST to /events gets the next reply of the script, then 200 once the script is used
// up (SetDefault changes that). A reply of kHang holds the request without answering until
// ReleaseHung() or Stop(), then answers 503. Only requests answered 2xx count as accepted:
// accepted() lists their events in arrival order, duplicates included; bodies() keeps every
// body received, whatever the reply. Stop() and Start() take the collector down and bring
// it back on the same port.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackCollector {
public:
    static constexpr int kHang = 0;

    LoopbackCollector() { Start(); }
    ~LoopbackCollector() { Stop(); }
    LoopbackCollector(const LoopbackCollector&) = delete;
    LoopbackCollector& operator=(const LoopbackCollector&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }

    void Script(std::vector<int> replies) {
        std::lock_guard lock(mutex_);
        script_.assign(replies.begin(), replies.end());
    }
    void SetDefault(int reply) {
        std::lock_guard lock(mutex_);
        default_ = reply;
    }
    void ReleaseHung() {
        std::lock_guard lock(mutex_);
        ++releases_;
        changed_.notify_all();
    }

    std::vector<nlohmann::json> accepted() const {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    std::vector<uint64_t> acceptedSeqs() const {
        std::vector<uint64_t> out;
        for (const nlohmann::json& e : accepted()) out.push_back(e.value("seq", uint64_t(0)));
        return out;
    }
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::size_t requests() const {
        std::lock_guard lock(mutex_);
        return bodies_.size();
    }
    std::size_t hanging() const {
        std::lock_guard lock(mutex_);
        return hanging_;
    }

    // Polls `done` until it holds or `timeout` passes; returns whether it held.
    static bool WaitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Brings the collector up: on the port it had, or any free one the first time.
    void Start() {
        if (server_) return;
        server_ = std::make_unique<httplib::Server>();
        server_->Post("/events", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        if (port_ == 0) port_ = server_->bind_to_any_port("127.0.0.1");
        else if (!server_->bind_to_port("127.0.0.1", port_)) port_ = -1;
        if (port_ <= 0) throw std::runtime_error("the loopback collector could not bind a port");
        {
            std::lock_guard lock(mutex_);
            stopping_ = false;
        }
        thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
        WaitFor([&] { return server_->is_running(); });
    }
    // Takes the collector down (hung requests answer first); the port is kept for Start().
    void Stop() {
        if (!server_) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        bodies_.push_back(req.body);
        int reply = default_;
        if (!script_.empty()) {
            reply = script_.front();
            script_.pop_front();
        }
        if (reply == kHang) {
            ++hanging_;
            const uint64_t release = releases_;
            changed_.wait(lock, [&] { return stopping_ || releases_ != release; });
            --hanging_;
            res.status = 503;
            return;
        }
        res.status = reply;
        if (reply >= 200 && reply < 300) {
            const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
            if (body.is_object() && body.contains("events") && body["events"].is_array())
                for (const nlohmann::json& e : body["events"]) accepted_.push_back(e);
        }
        res.set_content("{}", "application/json");
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> script_;
    int default_ = 200;
    uint64_t releases_ = 0;
    std::size_t hanging_ = 0;
    bool stopping_ = false;
    std::vector<nlohmann::json> accepted_;
    std::vector<std::string> bodies_;

    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace testsupport
