#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

// The board builder on a level template's root: stamps a piece on every design marker, then
// outlines the board, and tells the palette and the budget counter what the level offers.
class BlockFiller : public Behaviour {
  public:
    TemplateRef Block;
    TemplateRef GridCell;
    TemplateRef Border;
    TemplateRef CollectorPref;
    TemplateRef GeneratorPref;
    int c = 0;
    ObjectRef go;
    SidePattern tempStorage{};
    std::vector<ObjectRef> blocks;
    ObjectRef Icons;
    ObjectRef LevelUnits;
    bool PushPull = false, Mover = false, Switcher = false, Rotator = false, Spinner = false,
         Combiner = false;
    int LUnits = 0;

    // First pass: cells, blocked cells and collectors exist as soon as the template does.
    void awake() override;
    // Second pass: generators (which emit at once), outlines, and the panels' Init.
    void start() override;

  private:
    GameObject& create(const TemplateRef& t, GameObject& marker);
    void collectMarkers(const char* tag);
};

}  // namespace hm
