#pragma once

#include "board/level_offer.hpp"
#include "platform/behaviour.hpp"

namespace hm {

// The module palette: which kinds this level offers. The board builder sets the flags.
class Icons : public Behaviour, public LevelOfferView {
public:
    bool pus = false, mov = false, sw = false, rot = false, sp = false, com = false;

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
