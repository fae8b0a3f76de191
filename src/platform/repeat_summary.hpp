#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace hm {

// Keeps the first few warnings of each kind and counts the rest, so that input repeating one
// fault a million times gives a handful of lines and a count instead of a million lines.
class RepeatSummary {
  public:
    static constexpr int kShownPerKind = 3;

    // True while `kind` has been seen at most kShownPerKind times: the caller shows this one.
    bool show(const std::string& kind) {
        int& seen = counts_[kind];
        if (seen++ == 0) order_.push_back(kind);
        return seen <= kShownPerKind;
    }

    struct Hidden {
        std::string kind;
        int count = 0;  // how many of that kind were not shown
    };
    // The kinds that went past the limit, in the order they were first seen.
    std::vector<Hidden> hidden() const {
        std::vector<Hidden> out;
        for (const std::string& kind : order_) {
            const int seen = counts_.at(kind);
            if (seen > kShownPerKind) out.push_back({kind, seen - kShownPerKind});
        }
        return out;
    }

  private:
    std::map<std::string, int> counts_;
    std::vector<std::string> order_;
};

}  // namespace hm
