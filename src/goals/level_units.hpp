#pragma once

#include "board/level_offer.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

// The remaining module budget while the player edits: the score a solution would earn now.
class LevelUnits : public Behaviour, public LevelOfferView {
  public:
    ComponentRef<TextLabel> text1;
    ObjectRef unitsText;
    int LUnits = 0;
    int currentUnits = 0;

    void awake() override;
    const MessageTable* messages() const override;
    void start() override;
    void Check();
    void takeOffer(const LevelOffer& offer) override { LUnits = offer.LUnits; }

  private:
    void show(int v);
};

}  // namespace hm
