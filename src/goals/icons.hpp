#pragma once

#include "board/level_offer.hpp"
#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The module palette: an icon for every kind the level offers and an empty slot in the place
// of every kind it does not. The board builder hands over the offer before it sends Init.
class Icons : public Behaviour, public LevelOfferView {
  public:
    ObjectRef Pusher, Mover, Switcher, Rotator, Spinner, Combiner;
    ObjectRef empty1, empty2, empty3, empty4, empty5, empty6;
    bool pus = false, mov = false, sw = false, rot = false, sp = false, com = false;

    const MessageTable* messages() const override;
    void Init();
    void takeOffer(const LevelOffer& offer) override {
        pus = offer.PushPull;
        mov = offer.Mover;
        sw = offer.Switcher;
        rot = offer.Rotator;
        sp = offer.Spinner;
        com = offer.Combiner;
    }
};

}  // namespace hm
