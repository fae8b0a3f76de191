#include "platform/intern.hpp"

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

NameId internName(std::string_view name) {
    thread_local std::unordered_map<std::string_view, NameId> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    Table& t = table();
    NameId id;
    const std::string* stored;
    {
        std::shared_lock read(t.mutex);
        auto it = t.ids.find(name);
        if (it != t.ids.end()) {
            id = it->second;
            stored = &t.names[id];
            cache.emplace(*stored, id);
            return id;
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
    stored = &t.names[id];
    cache.emplace(*stored, id);
    return id;
}

const std::string& nameOf(NameId id) {
    Table& t = table();
    std::shared_lock read(t.mutex);
    return id < t.names.size() ? t.names[id] : t.names.front();
}

}  // namespace hm
