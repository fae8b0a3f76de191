#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

namespace detail {
// RandomLevel has a command flag named `update`, and a data member of that name would hide the
// frame hook. This base takes the hook and hands it on under another name.
class RandomLevelFrame : public Behaviour {
  public:
    void update() final { onFrame(); }

  protected:
    virtual void onFrame() = 0;
};
}  // namespace detail

// A designer's tool for a level template: one-shot commands that scatter blocked cells and
// place a generator and a collector on the template's cell markers, and undo that. The
// randomness is the world's, so a seeded world gives the same board every time.
class RandomLevel : public detail::RandomLevelFrame {
  public:
    bool grid = false, collector = false, generator = false, reset = false, update = false;
    int rnd = 0;                   // the last random value drawn
    std::vector<ObjectRef> units;  // the last search result

  protected:
    void onFrame() override;

  private:
    // The cell markers still free to be turned into something else.
    void findCellMarkers();
    void pickOne(int kind);
};

}  // namespace hm
