#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/arg.hpp"
#include "platform/intern.hpp"

namespace hm {

class Behaviour;

// The named operations of one behaviour class, built once and shared by every instance. A class
// that extends another chains to its base's table, whose handlers run first for a shared name,
// so a kind can add to a message of the module contract without replacing it.
//
//     const MessageTable* Flag::messages() const {
//         static const MessageTable table = MessageTable::of<Flag>({
//             {"SetCounter", &Flag::SetCounter},
//             {"SetOrder", &Flag::SetOrder},
//         });
//         return &table;
//     }
class MessageTable {
  public:
    using Handler = std::function<void(Behaviour&, const Arg&)>;
    struct Entry {
        NameId id;
        Handler fn;
    };

    // One row: a name and a member function of B (or of a base of B) taking at most one
    // argument, or a callable taking B& (for one body shared by several names).
    template <class B>
    struct Row {
        template <class C, class... A>
        requires std::is_base_of_v<C, B> Row(std::string_view name, void (C::*fn)(A...))
            : id(internName(name)), fn(bind(fn)) {
            static_assert(sizeof...(A) <= 1, "a message carries at most one argument");
        }
        template <class F>
        requires std::invocable<F, B&> Row(std::string_view name, F f)
            : id(internName(name)),
              fn([f = std::move(f)](Behaviour& self, const Arg&) { f(static_cast<B&>(self)); }) {}

        NameId id;
        Handler fn;

      private:
        template <class C, class... A>
        static Handler bind(void (C::*fn)(A...)) {
            return [fn](Behaviour& self, const Arg& arg) {
                auto& b = static_cast<B&>(self);
                if constexpr (sizeof...(A) == 0) {
                    (void)arg;
                    (b.*fn)();
                } else {
                    (b.*fn)(convert<std::decay_t<A>...>(arg));
                }
            };
        }
    };

    MessageTable(const MessageTable* base, std::vector<Entry> entries);

    template <class B>
    static MessageTable of(std::initializer_list<Row<B>> rows, const MessageTable* base = nullptr) {
        std::vector<Entry> entries;
        entries.reserve(rows.size());
        for (const Row<B>& r : rows) entries.push_back({r.id, r.fn});
        return MessageTable(base, std::move(entries));
    }

    bool answers(NameId message) const;
    // Runs every handler of that name, the base table's first, in the order they were listed.
    // True when there was one.
    bool dispatch(Behaviour& self, NameId message, const Arg& arg) const;
    // Every name answered, base first, each once.
    std::vector<std::string> names() const;

    template <class T>
    static T convert(const Arg& arg) {
        if constexpr (std::is_same_v<T, int>)
            return argInt(arg);
        else if constexpr (std::is_same_v<T, float>)
            return argFloat(arg);
        else if constexpr (std::is_same_v<T, bool>)
            return argInt(arg) != 0;
        else if constexpr (std::is_same_v<T, std::string>)
            return argText(arg);
        else if constexpr (std::is_same_v<T, SidePattern>)
            return argPattern(arg);
        else if constexpr (std::is_same_v<T, ObjectRef>)
            return argRef(arg);
        else
            static_assert(sizeof(T) == 0, "unsupported message argument type");
    }

  private:
    // The rows of that name, in the order they run; an empty range when there are none.
    std::pair<const Entry*, const Entry*> rowsOf(NameId message) const;

    // The base's rows and then this table's, in one list sorted by name; rows of one name keep
    // the order they run in (base first, then as listed).
    std::vector<Entry> rows_;
    // By name id, up to the largest answered: one more than the index of the name's first row,
    // 0 for a name not answered. A send asks every behaviour of its object, so both the many
    // that do not answer and the one that does are found in one step.
    std::vector<std::uint16_t> firstRow_;
    std::vector<NameId> listed_;  // every row's name as listed, base first (for names())
};

// In the header: every send asks each behaviour of its object.
inline std::pair<const MessageTable::Entry*, const MessageTable::Entry*> MessageTable::rowsOf(
    NameId message) const {
    if (message >= firstRow_.size() || firstRow_[message] == 0) return {nullptr, nullptr};
    const Entry* first = rows_.data() + (firstRow_[message] - 1);
    const Entry* end = rows_.data() + rows_.size();
    const Entry* last = first + 1;
    while (last != end && last->id == message) ++last;
    return {first, last};
}

inline bool MessageTable::dispatch(Behaviour& self, NameId message, const Arg& arg) const {
    const auto [first, last] = rowsOf(message);
    for (const Entry* e = first; e != last; ++e) e->fn(self, arg);
    return first != last;
}

}  // namespace hm
