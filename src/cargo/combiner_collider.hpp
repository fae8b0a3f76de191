#pragma once

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The combiner's guard while the machine runs: a module that enters the combiner's cell fails
// the run. Its area is on only for the length of a run.
class CombinerCollider : public Behaviour {
  public:
    ObjectRef blockAnim;

    const MessageTable* messages() const override;
    void onTriggerEnter(GameObject& other) override;

    void Init();
    void BlockAnimOn();
};

}  // namespace hm
