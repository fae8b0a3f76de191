#pragma once

#include <array>
#include <string>

#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class SpriteRenderer;
class Animator;

// The progress bars, one per collector, filled in six steps; the level is complete when
// every bar is full.
class Bar : public Behaviour {
  public:
    std::array<std::string, 7> b{};  // b0 .. b6: the bar's picture after 0 .. 6 blocks
    ObjectRef Bar1, Bar2, Bar3;
    ComponentRef<SpriteRenderer> sr1, sr2, sr3;
    int counter1 = 0, counter2 = 0, counter3 = 0;
    int collectorCounter = 0;
    ObjectRef UnitMenu, PlayMenu, Icons;
    ComponentRef<Animator> anim1, anim2;

    const MessageTable* messages() const override;
    void start() override;

    void Collect1() { collect(counter1, sr1.get()); }
    void Collect2() { collect(counter2, sr2.get()); }
    void Collect3() { collect(counter3, sr3.get()); }
    void Check();
    void Reset();
    void FinishLevel();

  private:
    void countBars();
    void collect(int& counter, SpriteRenderer* sr);
};

}  // namespace hm
