/*
 * Carries store events to subscribers through the main-thread queue, and supplies a locked mirror
 * for threaded back ends and an in-memory store. A mirror write lands both in the known values and
 * in the pending writes, which are taken as a batch and can be put back. In-memory stores share
 * one account, whose numbered change log and per-device marks decide which keys a store reports
 * when initialised; later writes go straight to the other running stores.
 */
#include "platform/cloud_store.hpp"

#include <algorithm>

#include "platform/log.hpp"

namespace hm {

bool isValidPlayerId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int CloudStore::subscribe(InitialisedHandler initialised, ChangedHandler changed) {
    const int id = nextId_++;
    subscribers_[id] = {std::move(initialised), std::move(changed)};
    return id;
}

// A handler removed while an event is being handed out may still be called in that round, which
// walks a copy.
void CloudStore::unsubscribe(int id) {
    subscribers_.erase(id);
}

void CloudStore::postGuarded(std::function<void()> task) {
    GuardedPoster(*queue_, alive_)(std::move(task));
}

// Not guarded like the events: the task owns the line and needs nothing of the store, so it does
// not depend on the store still existing.
void CloudStore::logLater(std::string line) {
    queue_->post([line = std::move(line)] { debugLog(line); });
}

void CloudStore::postInitialised(bool success) {
    postGuarded([this, success] {
        // A handler may subscribe or unsubscribe: iterate over a copy.
        const auto subscribers = subscribers_;
        for (const auto& [id, s] : subscribers)
            if (s.initialised) s.initialised(success);
    });
}

void CloudStore::postChanged(CloudChangeReason reason, std::vector<std::string> keys) {
    postGuarded([this, reason, keys = std::move(keys)] {
        const auto subscribers = subscribers_;
        // The handler gets a pointer to the task's own list, so it must copy any keys it wants to
        // keep past the call.
        for (const auto& [id, s] : subscribers)
            if (s.changed) s.changed(static_cast<int>(reason), &keys);
    });
}

std::optional<std::string> CloudMirror::read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool CloudMirror::write(std::string_view key, std::string_view text) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == text) return false;
    values_.insert_or_assign(std::string(key), std::string(text));
    pending_.insert_or_assign(std::string(key), std::string(text));
    return true;
}

void CloudMirror::received(std::string_view key, std::string_view text) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::string(text));
}

std::map<std::string, std::string> CloudMirror::takePending() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
}

void CloudMirror::requeue(const std::string& key, const std::string& text) {
    std::lock_guard lock(mutex_);
    // try_emplace keeps an entry already there, which is a write made after this one was taken.
    pending_.try_emplace(key, text);
}

void CloudMirror::forget(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void CloudMirror::reset(const std::map<std::string, std::string>& values) {
    std::lock_guard lock(mutex_);
    values_.clear();
    values_.insert(values.begin(), values.end());
    // Laid over the store's values so that reads keep answering with local text not yet sent.
    for (const auto& [key, text] : pending_) values_.insert_or_assign(key, text);
}

bool CloudMirror::hasPending() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty();
}

MemoryCloudStore::MemoryCloudStore(MainThreadQueue& queue,
                                   std::shared_ptr<MemoryCloudAccount> account, int device)
    : CloudStore(queue),
      account_(std::move(account)),
      device_(device ? device : account_->nextDevice++) {
    // Keeps automatic numbers clear of one chosen by the caller: device 5 on a fresh account makes
    // the next 6.
    account_->nextDevice = std::max(account_->nextDevice, device_ + 1);
}

MemoryCloudStore::~MemoryCloudStore() {
    // Other stores' write() follows these raw pointers.
    std::erase(account_->running, this);
}

void MemoryCloudStore::initialise() {
    ++initialiseCalls;
    if (initialised_) return;
    initialised_ = true;
    account_->running.push_back(this);
    postInitialised(true);
    long long& mark = account_->marks[device_];
    std::vector<std::string> keys;
    for (const auto& change : account_->log) {
        // With mark 3 and device 1, change 3 is skipped as seen and change 4 by device 1 as its
        // own, while change 5 by device 2 is reported.
        if (change.seq <= mark || change.device == device_) continue;
        if (std::find(keys.begin(), keys.end(), change.key) == keys.end())
            keys.push_back(change.key);
    }
    if (!account_->log.empty()) mark = account_->log.back().seq;
    if (!keys.empty()) postChanged(CloudChangeReason::InitialSync, std::move(keys));
}

std::optional<std::string> MemoryCloudStore::read(std::string_view key) const {
    const auto it = account_->values.find(key);
    if (it == account_->values.end()) return std::nullopt;
    return it->second;
}

void MemoryCloudStore::write(std::string_view key, std::string_view text) {
    const auto it = account_->values.find(key);
    if (it != account_->values.end() && it->second == text) return;
    account_->values.insert_or_assign(std::string(key), std::string(text));
    const long long seq = account_->nextSeq++;
    account_->log.push_back({seq, device_, std::string(key)});
    account_->marks[device_] = seq;
    ++writes;
    for (MemoryCloudStore* other : account_->running) {
        if (other == this) continue;
        // The other store is told just below, so reopening its device later does not report this
        // change again.
        account_->marks[other->device_] = seq;
        other->deliver({std::string(key)}, CloudChangeReason::ServerChange);
    }
}

void MemoryCloudStore::deliver(std::vector<std::string> keys, CloudChangeReason reason) {
    postChanged(reason, std::move(keys));
}

}  // namespace hm
