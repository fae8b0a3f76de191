/*
 * Keeps settings in two maps, so that a write is readable at once but reaches the saved map only
 * through save. Setters and deletions add to the pending map, and lookups go through find, which
 * asks that map first. Dropping the pending entries therefore brings the saved values back into
 * view.
 */
#include "platform/memory_settings_store.hpp"

namespace hm {

const MemorySettingsStore::Value* MemorySettingsStore::find(std::string_view key) const {
    if (const auto it = pending_.find(key); it != pending_.end()) {
        // A pending deletion answers null here; falling through would show the saved value again.
        return it->second ? &*it->second : nullptr;
    }
    const auto it = saved_.find(key);
    return it != saved_.end() ? &it->second : nullptr;
}

bool MemorySettingsStore::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

std::optional<long long> MemorySettingsStore::getInt(std::string_view key) const {
    const Value* value = find(key);
    // A value of the other type reads as absent, with no conversion.
    if (value == nullptr || !std::holds_alternative<long long>(*value)) return std::nullopt;
    return std::get<long long>(*value);
}

std::optional<std::string> MemorySettingsStore::getString(std::string_view key) const {
    const Value* value = find(key);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(*value);
}

void MemorySettingsStore::setInt(std::string_view key, long long value) {
    pending_.insert_or_assign(std::string(key), Value(value));
}

void MemorySettingsStore::setString(std::string_view key, std::string_view value) {
    pending_.insert_or_assign(std::string(key), Value(std::string(value)));
}

void MemorySettingsStore::deleteKey(std::string_view key) {
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool MemorySettingsStore::save() {
    for (auto& [key, value] : pending_) {
        if (value) {
            // The moved-from value stays in pending_ only until the clear below.
            saved_.insert_or_assign(key, std::move(*value));
        } else {
            saved_.erase(key);
        }
    }
    pending_.clear();
    ++saveCount_;
    return true;
}

void MemorySettingsStore::discardUnsaved() {
    pending_.clear();
}

}  // namespace hm
