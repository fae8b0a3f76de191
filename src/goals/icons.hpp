#pragma once

#include "platform/behaviour.hpp"

namespace hm {

// The module palette: which kinds this level offers. The board builder sets the flags.
class Icons : public Behaviour {
public:
    bool pus = false, mov = false, sw = false, rot = false, sp = false, com = false;
};

}  // namespace hm
