#pragma once

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class Animator;
class TriggerArea;

// Merges cargo on its cell: the first block to come to rest there is held; every further block
// brought onto the cell while the held one has not moved is merged into it, piece by piece as
// they lie on the board, and disappears. Once a module carries the held block away the combiner
// lets it go and waits for the next. It stands outside the module order.
class Combiner : public Behaviour {
  public:
    int grid = board::kGridMask;
    int unitLayer = board::kUnitMask;
    ObjectRef markerPoint;
    Vec2 currentPos{};
    bool selected = false;
    ObjectRef selection;
    ComponentRef<Animator> anim;
    ObjectRef tempUnitA;
    bool usedCombiner = false;
    Vec2 unitAtempPos{};
    TriggerArea* col = nullptr;

    // Shown while a block is held, so the player sees that the next block will be merged.
    ObjectRef holdMark;

    void awake() override;
    const MessageTable* messages() const override;
    void start() override;

    void Check();
    void Init();
    void Select();
    void Deselect();
    void GetCurrent();
    void SetCurrent();

  private:
    TriggerArea* ownArea();
    GameObject* bodyAtCentre();
    void capture(GameObject& block);
    void release();
};

}  // namespace hm
