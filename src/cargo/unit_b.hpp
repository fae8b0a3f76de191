#pragma once

#include <array>

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// A cargo block: six sides that carry a piece or not. The pattern lives in the block's own
// frame; the indicators and markers turn with it, so comparisons happen where the pieces
// actually lie on the board.
class UnitB final : public Behaviour {
  public:
    int grid = board::kGridMask;
    int unitBlayer = 16384;
    ObjectRef markerPoint;
    std::array<ObjectRef, 6> indicator{};
    std::array<ObjectRef, 6> marker{};
    bool m1 = false, m2 = false, m3 = false, m4 = false, m5 = false, m6 = false;
    ObjectRef blockAnim;

    const MessageTable* messages() const override;
    void onTriggerEnter(GameObject& other) override;

    void Parametrs(const SidePattern& tempStorage);
    void SetPos();
    void SetOrder() {}
    void BlockAnimOn();
    void Combine(ObjectRef otherBlock);

    SidePattern pattern() const { return {m1, m2, m3, m4, m5, m6}; }

  private:
    void setSide(int k, bool v);
    bool& side(int k);
    void showSide(int k, bool shown);
    bool sideShown(int k) const;
};

}  // namespace hm
