#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace hm {

// The one way work crosses into the game from another thread: a back end posts a task from
// its own thread, and the frame loop runs every task posted so far at the start of a frame, on
// the main thread. Game code therefore never sees another thread and needs no lock of its own.
class MainThreadQueue {
  public:
    using Task = std::function<void()>;

    // Any thread.
    void post(Task task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        waiting_.store(true, std::memory_order_release);
    }

    // Main thread only. Runs the tasks that were waiting when it was called, in the order they
    // were posted; a task posted while they run waits for the next frame, so a back end that
    // posts without pause cannot keep a frame from ending. Returns how many ran.
    std::size_t drain() {
        // Nearly every frame nothing was posted: that is seen without taking the lock. A task
        // posted meanwhile is run by the next frame's drain.
        if (!waiting_.load(std::memory_order_acquire)) return 0;
        std::vector<Task> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
            waiting_.store(false, std::memory_order_relaxed);
        }
        for (Task& task : batch) task();
        return batch.size();
    }

    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    std::atomic<bool> waiting_{false};  // tasks_ is not empty; set and cleared under the lock
};

// Posts to a queue on behalf of an owner that may be gone by the time the task runs: the task
// is then dropped. The check runs on the main thread, where owners are destroyed, so it needs
// no lock. Copies may be handed to other threads; the queue must outlive them.
class GuardedPoster {
  public:
    GuardedPoster(MainThreadQueue& queue, std::weak_ptr<int> alive)
        : queue_(&queue), alive_(std::move(alive)) {}
    void operator()(MainThreadQueue::Task task) const {
        queue_->post([alive = alive_, task = std::move(task)] {
            if (alive.lock()) task();
        });
    }

  private:
    MainThreadQueue* queue_;
    std::weak_ptr<int> alive_;
};

}  // namespace hm
