#include "platform/intern.hpp"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace hm {
namespace {
// One table for the process, shared by every world: worlds may run on several threads at once
// (verify runs one per core). Each thread keeps its own copy of what it has looked up, so the
// lock is taken only the first time a thread meets a name. The deque never moves its strings,
// so the views and references handed out stay valid.
struct Table {
    std::mutex mutex;
    std::deque<std::string> names{""};
    std::unordered_map<std::string_view, NameId> ids{{names.front(), 0}};
};
Table& table() {
    static Table t;
    return t;
}

struct Cache {
    std::unordered_map<std::string_view, NameId> ids;
    std::vector<const std::string*> names;
};
Cache& cache() {
    thread_local Cache c;
    return c;
}
}  // namespace

NameId internName(std::string_view name) {
    Cache& local = cache();
    if (auto it = local.ids.find(name); it != local.ids.end()) return it->second;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    if (it == t.ids.end()) {
        t.names.emplace_back(name);
        it = t.ids.emplace(t.names.back(), static_cast<NameId>(t.names.size() - 1)).first;
    }
    local.ids.emplace(it->first, it->second);
    return it->second;
}

const std::string& nameOf(NameId id) {
    Cache& local = cache();
    if (id < local.names.size() && local.names[id]) return *local.names[id];
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (id >= t.names.size()) return t.names.front();
    if (local.names.size() <= id) local.names.resize(id + 1, nullptr);
    local.names[id] = &t.names[id];
    return t.names[id];
}

}  // namespace hm
