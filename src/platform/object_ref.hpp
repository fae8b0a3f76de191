#pragma once

#include <cstdint>
#include <functional>

namespace hm {

// A weak handle to a scene object: it resolves to nothing once the object is gone.
struct ObjectRef {
    std::uint32_t index = 0;       // slot in the scene, 0 = none
    std::uint32_t generation = 0;  // bumped each time the slot is reused

    bool isNull() const { return index == 0; }
    friend bool operator==(ObjectRef, ObjectRef) = default;
};

}  // namespace hm
