#pragma once

namespace hm {

// What a level offers the player: the module kinds in its palette and its module budget.
struct LevelOffer {
    bool PushPull = false, Mover = false, Switcher = false, Rotator = false, Spinner = false,
         Combiner = false;
    int LUnits = 0;
};

// A panel that shows part of the offer (the palette, the budget counter). The board builder
// hands the offer to the panels it finds by tag without knowing their classes, so the board
// stays below the goals that show it.
class LevelOfferView {
  public:
    virtual ~LevelOfferView() = default;
    virtual void takeOffer(const LevelOffer& offer) = 0;
};

}  // namespace hm
