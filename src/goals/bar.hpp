#pragma once

#include <array>
#include <string>

#include "platform/behaviour.hpp"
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
    SpriteRenderer *sr1 = nullptr, *sr2 = nullptr, *sr3 = nullptr;
    int counter1 = 0, counter2 = 0, counter3 = 0;
    int collectorCounter = 0;
    ObjectRef UnitMenu, PlayMenu, Icons;
    Animator *anim1 = nullptr, *anim2 = nullptr;

    const MessageTable* messages() const override;
    void start() override;

    void Collect1() { collect(counter1, sr1); }
    void Collect2() { collect(counter2, sr2); }
    void Collect3() { collect(counter3, sr3); }
    void Check();
    void Reset();
    void FinishLevel();

private:
    void countBars();
    void collect(int& counter, SpriteRenderer* sr);
};

}  // namespace hm
