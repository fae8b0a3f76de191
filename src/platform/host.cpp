/*
 * Advances the world by one fixed time step, clearing input edges last.
 */
#include "platform/host.hpp"

#include "platform/world.hpp"

namespace hm {

bool Host::step() {
    if (!readInput()) return false;
    world_->step(kFrameSeconds);
    endFrame();
    world_->input().clearEdges();
    return true;
}

}  // namespace hm
