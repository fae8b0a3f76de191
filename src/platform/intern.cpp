#include "platform/intern.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace hm {
namespace {
// One table for the process, so that ids agree between worlds; worlds may run on several
// threads at once (verify runs levels in parallel), so the table is guarded. The deque keeps
// every name at a fixed address, which lets a thread-local cache answer most lookups unlocked.
struct Table {
    std::shared_mutex mutex;
    std::deque<std::string> names{""};
    std::unordered_map<std::string_view, NameId> ids{{names.front(), 0}};
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

namespace {

// Most names come from the same few string literals frame after frame: a small table keyed by
// where the text lies answers them without hashing it. The text is compared too, so a buffer
// reused for another name is never taken for the one it held before.
struct RecentName {
    const char* data = nullptr;
    std::size_t size = 0;
    std::string_view stored;  // the table's copy
    NameId id = 0;
};
constexpr std::size_t kRecentNames = 256;

std::size_t recentSlot(std::string_view name) {
    const auto p = reinterpret_cast<std::uintptr_t>(name.data());
    return ((p >> 3) ^ (p >> 9) ^ name.size()) & (kRecentNames - 1);
}

struct Found {
    NameId id;
    std::string_view stored;
};
Found lookUp(std::string_view name);

}  // namespace

NameId internName(std::string_view name) {
    thread_local std::array<RecentName, kRecentNames> recent;
    RecentName& r = recent[recentSlot(name)];
    if (r.data == name.data() && r.size == name.size() && r.stored == name) return r.id;
    const Found found = lookUp(name);
    r = {name.data(), name.size(), found.stored, found.id};
    return found.id;
}

namespace {

Found lookUp(std::string_view name) {
    // Keyed by the table's own copy of each name, which stays where it is.
    thread_local std::unordered_map<std::string_view, NameId> cache;
    if (auto it = cache.find(name); it != cache.end()) return {it->second, it->first};
    Table& t = table();
    NameId id;
    {
        std::shared_lock read(t.mutex);
        auto it = t.ids.find(name);
        if (it != t.ids.end()) {
            id = it->second;
            return {id, cache.emplace(t.names[id], id).first->first};
        }
    }
    std::unique_lock write(t.mutex);
    if (auto it = t.ids.find(name); it != t.ids.end()) {
        id = it->second;
    } else {
        t.names.emplace_back(name);
        id = static_cast<NameId>(t.names.size() - 1);
        t.ids.emplace(t.names.back(), id);
    }
    return {id, cache.emplace(t.names[id], id).first->first};
}

}  // namespace

const std::string& nameOf(NameId id) {
    Table& t = table();
    std::shared_lock read(t.mutex);
    return id < t.names.size() ? t.names[id] : t.names.front();
}

}  // namespace hm
