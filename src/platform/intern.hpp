#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hm {

// Message names and tags are compared often; they are interned once into small integers.
using NameId = std::uint32_t;
NameId internName(std::string_view name);
const std::string& nameOf(NameId id);

}  // namespace hm
