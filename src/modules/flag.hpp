#pragma once

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// A module's order record: its order number and phase mode, and the order digit it shows on
// the cell beneath it.
class Flag final : public Behaviour {
  public:
    bool selected = false;
    int counter = 0;
    int grid = board::kGridMask;
    ObjectRef markerPoint;  // the cell found by the last lookup
    int pMode = 0;
    int counter2 = 0;  // nonzero: the piece stands outside the order and takes number 0
    bool isLoad = false;

    const MessageTable* messages() const override;
    void start() override;

    void SetCounter(int c);
    void SetOrder();
    void HideOrder();
    void PM(int i) { pMode = i; }
    void Load() { isLoad = true; }
    void SelectFlag() { selected = true; }
    void DeselectFlag() { selected = false; }

  private:
    GameObject* cellUnder();
};

}  // namespace hm
