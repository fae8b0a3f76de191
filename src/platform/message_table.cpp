/*
 * Merges a base table's rows with a class's own and builds the index by name id that lookups start
 * from.
 */
#include "platform/message_table.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace hm {

MessageTable::MessageTable(const MessageTable* base, std::vector<Entry> entries) {
    if (base) {
        rows_ = base->rows_;
        listed_ = base->listed_;
    }
    for (Entry& e : entries) {
        listed_.push_back(e.id);
        rows_.push_back(std::move(e));
    }
    // The sort must be stable: base rows were added first and have to stay ahead for a shared
    // name.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Entry& a, const Entry& b) { return a.id < b.id; });
    if (rows_.size() >= std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("a message table holds fewer than 65535 rows");
    if (!rows_.empty()) firstRow_.resize(rows_.back().id + 1);
    // Walking backwards lets a name's first row write last: for ids 3, 3, 7 the entry for 3
    // becomes 2, then 1.
    for (std::size_t i = rows_.size(); i-- > 0;)
        firstRow_[rows_[i].id] = static_cast<std::uint16_t>(i + 1);
}

bool MessageTable::answers(NameId message) const {
    const auto [first, last] = rowsOf(message);
    return first != last;
}

std::vector<std::string> MessageTable::names() const {
    std::vector<std::string> out;
    for (const NameId id : listed_) {
        const std::string& n = nameOf(id);
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
}

}  // namespace hm
