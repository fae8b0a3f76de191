#pragma once

#include <array>

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

// A cargo source: keeps one block of its pattern waiting on its cell, making a new one
// whenever a step ends with the cell empty.
class Generator final : public Behaviour {
  public:
    int grid = board::kGridMask;
    int unitLayer = board::kUnitMask;
    ObjectRef blockAnim;
    ObjectRef markerPoint;
    std::array<ObjectRef, 6> indicator{};
    bool m1 = false, m2 = false, m3 = false, m4 = false, m5 = false, m6 = false;
    SidePattern tempStorage2{};
    ObjectRef go;
    TemplateRef UnitBPref;

    const MessageTable* messages() const override;
    void onTriggerEnter(GameObject& other) override;

    void Parametrs(const SidePattern& pattern);
    void Generate();
    void Init();
    void BlockAnimOn();

    SidePattern pattern() const { return {m1, m2, m3, m4, m5, m6}; }
};

}  // namespace hm
