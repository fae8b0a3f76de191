#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/main_thread_queue.hpp"

namespace hm {

// A player id as it may appear in a store's key or row: 1 to 64 letters, digits, '_', '.' or
// '-'. Anything else is refused before it gets near a key name.
bool isValidPlayerId(std::string_view id);

// Why keys are reported as changed from elsewhere.
enum class CloudChangeReason : int {
    ServerChange = 0,  // another device wrote them while this one was running
    InitialSync = 1,   // written by another device since this one last looked
};

// A key-value store tied to the player's account and shared with the player's other devices.
// Its events reach the game only through the main-thread queue it was given, so every handler
// runs on the main thread at the start of a frame. Reads and writes never wait on a disk or a
// network: a back end answers reads from what it has already received and sends writes from
// its own thread.
class CloudStore {
  public:
    using InitialisedHandler = std::function<void(bool success)>;
    // `keys` is never null when a back end raises the event; handlers must still accept null.
    using ChangedHandler = std::function<void(int reason, const std::vector<std::string>* keys)>;

    explicit CloudStore(MainThreadQueue& queue) : queue_(&queue) {}
    virtual ~CloudStore() = default;
    CloudStore(const CloudStore&) = delete;
    CloudStore& operator=(const CloudStore&) = delete;

    // Starts the store once. When it is ready it raises the initialised event and then, in one
    // changed event with reason InitialSync, every key another device wrote since this device
    // last looked.
    virtual void initialise() = 0;
    virtual std::optional<std::string> read(std::string_view key) const = 0;
    // Keeps the text and shares it; nothing is awaited. Writing the text the store already
    // holds is not a change and raises nothing anywhere.
    virtual void write(std::string_view key, std::string_view text) = 0;
    // One line on the back end and how it is doing, for people.
    virtual std::string describe() const = 0;
    // Blocks until every write made so far has been sent (or dropped) and every change the
    // back end can see has been posted to the queue. For command-line tools and tests, never
    // inside a frame. False when that took longer than `timeout`.
    virtual bool waitIdle(std::chrono::milliseconds timeout) = 0;

    // Main thread. Returns an id for unsubscribe().
    int subscribe(InitialisedHandler initialised, ChangedHandler changed);
    void unsubscribe(int id);

  protected:
    // Any thread: queues the events; the handlers run when the queue is drained.
    void postInitialised(bool success);
    void postChanged(CloudChangeReason reason, std::vector<std::string> keys);
    MainThreadQueue& queue() const { return *queue_; }
    // Any thread: the line reaches the game's log on the main thread, so that the log and
    // whatever a test installed as its sink are only ever called from there.
    void logLater(std::string line);
    // A task that is dropped if the store is gone by the time the queue runs it.
    void postGuarded(std::function<void()> task);

  private:
    struct Subscriber {
        InitialisedHandler initialised;
        ChangedHandler changed;
    };
    MainThreadQueue* queue_;
    std::map<int, Subscriber> subscribers_;
    int nextId_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Keeps the texts a threaded back end has received, so that reads are answered at once, and
// the writes waiting to be sent, the latest per key.
class CloudMirror {
  public:
    std::optional<std::string> read(std::string_view key) const;
    // Records a local write; false when the mirror already held that text (nothing to send).
    bool write(std::string_view key, std::string_view text);
    void received(std::string_view key, std::string_view text);
    std::map<std::string, std::string> takePending();
    // Puts back a write that could not be sent, unless a newer one of that key waits.
    void requeue(const std::string& key, const std::string& text);
    // Forgets what is known of a key, so that the next write of any text is sent.
    void forget(const std::string& key);
    // Replaces what is known with what the store holds now; waiting writes stay waiting.
    void reset(const std::map<std::string, std::string>& values);
    bool hasPending() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, std::string> pending_;
};

// Several in-memory stores that act as the devices of one player: what one writes, the others
// are told about at once through their queues. No thread, no file: for tests.
class MemoryCloudAccount {
  public:
    struct Change {
        long long seq;
        int device;
        std::string key;
    };
    std::map<std::string, std::string, std::less<>> values;
    std::vector<Change> log;
    std::map<int, long long> marks;  // per device: the last change it has seen
    int nextDevice = 1;
    long long nextSeq = 1;
    std::vector<class MemoryCloudStore*> running;  // the stores now open on this account
};

class MemoryCloudStore final : public CloudStore {
  public:
    MemoryCloudStore(MainThreadQueue& queue, std::shared_ptr<MemoryCloudAccount> account,
                     int device = 0);
    ~MemoryCloudStore() override;

    void initialise() override;
    std::optional<std::string> read(std::string_view key) const override;
    void write(std::string_view key, std::string_view text) override;
    std::string describe() const override { return "in memory"; }
    bool waitIdle(std::chrono::milliseconds) override { return true; }

    int device() const { return device_; }
    int initialiseCalls = 0;
    int writes = 0;  // writes that changed a value

  private:
    void deliver(std::vector<std::string> keys, CloudChangeReason reason);

    std::shared_ptr<MemoryCloudAccount> account_;
    int device_;
    bool initialised_ = false;
};

}  // namespace hm
