/*
 * Readers for the value a message may carry: each looks at the type actually held and, on a
 * mismatch, returns the fallback or an empty value, so a handler need not check first.
 */
#pragma once

#include <string>
#include <variant>

#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The one optional argument of a named message.
using Arg = std::variant<std::monostate, int, float, std::string, SidePattern, ObjectRef>;

inline int argInt(const Arg& a, int fallback = 0) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    // Cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    return fallback;
}
inline float argFloat(const Arg& a, float fallback = 0) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return fallback;
}
inline std::string argText(const Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}
inline SidePattern argPattern(const Arg& a) {
    if (auto* p = std::get_if<SidePattern>(&a)) return *p;
    return {};
}
inline ObjectRef argRef(const Arg& a) {
    if (auto* r = std::get_if<ObjectRef>(&a)) return *r;
    return {};
}

}  // namespace hm
