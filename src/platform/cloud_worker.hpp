#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hm {

// The thread a cloud back end does its slow work on (disk, network). It runs one cycle every
// `interval`, or at once when woken, until stopped. Never touches the game.
class CloudWorker {
  public:
    using Clock = std::chrono::steady_clock;

    CloudWorker() = default;
    ~CloudWorker() { stop(); }
    CloudWorker(const CloudWorker&) = delete;
    CloudWorker& operator=(const CloudWorker&) = delete;

    void start(std::function<void()> cycle, std::chrono::milliseconds interval) {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) return;
        cycle_ = std::move(cycle);
        interval_ = interval;
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }

    // Waits for the cycle under way, if any, and ends the thread.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    bool running() const {
        std::lock_guard lock(mutex_);
        return thread_.joinable() && !stopping_;
    }

    // Asks for a cycle now instead of at the next interval.
    void wake() {
        {
            std::lock_guard lock(mutex_);
            ++requested_;
        }
        changed_.notify_all();
    }

    // Wakes the worker and waits until a whole cycle has run after this call. False on timeout
    // or when the worker is not running.
    bool waitCycle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable() || stopping_) return false;
        const long long mine = ++requested_;
        changed_.notify_all();
        return changed_.wait_for(lock, timeout, [&] { return completed_ >= mine || stopping_; }) &&
               completed_ >= mine;
    }

    // Inside a cycle: sleeps up to `d` unless the worker is being stopped; false when it is.
    bool pause(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex_);
        return !changed_.wait_for(lock, d, [&] { return stopping_; });
    }

    bool stopping() const {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const long long startedFor = requested_;
            lock.unlock();
            cycle_();
            lock.lock();
            completed_ = startedFor;
            changed_.notify_all();
            if (stopping_) break;
            changed_.wait_for(lock, interval_,
                              [&] { return stopping_ || requested_ > completed_; });
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::function<void()> cycle_;
    std::chrono::milliseconds interval_{1000};
    bool stopping_ = false;
    long long requested_ = 0;
    long long completed_ = 0;
};

}  // namespace hm
