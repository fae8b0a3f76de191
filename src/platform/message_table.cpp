#include "platform/message_table.hpp"

#include <algorithm>

namespace hm {

bool MessageTable::answers(NameId message) const {
    for (const MessageTable* t = this; t; t = t->base_)
        for (const Entry& e : t->entries_)
            if (e.id == message) return true;
    return false;
}

bool MessageTable::dispatch(Behaviour& self, NameId message, const Arg& arg) const {
    bool any = base_ && base_->dispatch(self, message, arg);
    for (const Entry& e : entries_) {
        if (e.id != message) continue;
        any = true;
        e.fn(self, arg);
    }
    return any;
}

std::vector<std::string> MessageTable::names() const {
    std::vector<std::string> out = base_ ? base_->names() : std::vector<std::string>{};
    for (const Entry& e : entries_) {
        const std::string& n = nameOf(e.id);
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
}

}  // namespace hm
