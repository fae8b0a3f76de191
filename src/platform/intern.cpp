#include "platform/intern.hpp"

#include <deque>
#include <unordered_map>

namespace hm {
namespace {
struct Table {
    std::deque<std::string> names{""};
    std::unordered_map<std::string_view, NameId> ids{{names.front(), 0}};
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

NameId internName(std::string_view name) {
    Table& t = table();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    t.names.emplace_back(name);
    const auto id = static_cast<NameId>(t.names.size() - 1);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const std::string& nameOf(NameId id) {
    Table& t = table();
    return id < t.names.size() ? t.names[id] : t.names.front();
}

}  // namespace hm
