#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// A cell nothing may enter: any body that overlaps it stops the run.
class BlockedCell : public Behaviour {
  public:
    ObjectRef blockAnim;
    void onTriggerEnter(GameObject& other) override;
};

}  // namespace hm
