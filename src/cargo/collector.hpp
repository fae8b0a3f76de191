#pragma once

#include <array>

#include "board/board_names.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

class TextLabel;

// A cargo sink: accepts a block whose pieces, where they lie on the board, are exactly its
// pattern, and fails the run on any other.
class Collector final : public Behaviour {
  public:
    int grid = board::kGridMask;
    int unitBlayer = 16384;
    int unitLayer = board::kUnitMask;
    int rot = 0;
    ObjectRef blockAnim;
    ObjectRef markerPoint;
    ComponentRef<TextLabel> text;
    ObjectRef counterDigits;
    int CollectorCounter = 0;
    std::array<ObjectRef, 6> indicator{};
    // Where each side's piece must lie, in the collector's own frame: the probe of side k.
    // Unset probes look at the centre.
    std::array<Vec2, 6> marker{};
    TemplateRef CollectAnim;
    bool m1 = false, m2 = false, m3 = false, m4 = false, m5 = false, m6 = false;
    bool error = false;

    // Blocks accepted since the last Init; kept for reports only, the bars hold the real count.
    int accepted = 0;

    void awake() override;
    const MessageTable* messages() const override;
    void start() override;
    void onTriggerEnter(GameObject& other) override;

    void Parametrs(const SidePattern& pattern);
    void SetCounter(int c);
    void Collect();
    void Init();
    void BlockAnimOn();

    SidePattern pattern() const { return {m1, m2, m3, m4, m5, m6}; }

  private:
    void showLabel();
};

// The short-lived flash where a block was accepted; its animation removes it at the end.
class CollectAnimation : public Behaviour {
  public:
    const MessageTable* messages() const override {
        static const MessageTable table =
            MessageTable::of<CollectAnimation>({{"DestroyAnim", &CollectAnimation::DestroyAnim}});
        return &table;
    }
    void DestroyAnim();
};

}  // namespace hm
