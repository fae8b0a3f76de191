#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace hm {

class PhysicsWorld;

// A 2D trigger shape on its object's physics layer: a circle or a convex polygon (counter-
// clockwise points) in the object's frame. Found by queries and raising overlap-begin events
// while it is enabled and its object active.
class TriggerArea final : public Component {
  public:
    enum class Shape { Circle, Polygon };
    Shape shape = Shape::Circle;
    float radius = 0.5f;
    Vec2 offset{};
    std::vector<Vec2> points;  // polygon, local frame

    std::uint32_t serial() const { return serial_; }
    bool isLive() const { return physics_ != nullptr; }

    // World-space geometry as of the last physics refresh.
    Vec2 worldCenter() const { return center_; }
    const std::vector<Vec2>& worldPoints() const { return worldPoints_; }
    float worldRadius() const { return worldRadius_; }

    void setCircle(float r, Vec2 off = {});
    void setPolygon(std::vector<Vec2> pts);

  protected:
    void onEnabledChanged() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    std::uint32_t serial_ = 0;
    bool participating_ = false;  // enabled, object active, in the grid
    int layer_ = 0;               // its object's, as of the last refresh (a new one marks it)
    bool gridDirty_ = false;      // on the world's pending or waiting list
    bool waiting_ = false;        // on the waiting list
    bool contactDirty_ = false;   // waits on its dirty list, for the next step
    // The world's era of layer collisions in which a step found it meeting no layer (and it has
    // only moved since); zero when not.
    std::uint32_t quietEra_ = 0;
    int minX_ = 0, minY_ = 0, maxX_ = -1, maxY_ = -1;  // grid cells covered
    Vec2 center_{};
    float worldRadius_ = 0;
    std::vector<Vec2> worldPoints_;
    std::vector<TriggerArea*> contacts_;
};

// Trigger physics with a uniform grid, so queries and overlap tracking cost what is near them,
// not what is in the scene.
class PhysicsWorld {
  public:
    PhysicsWorld();

    void add(TriggerArea& area);
    void remove(TriggerArea& area);
    // The area's object moved, turned, or changed activity.
    void markDirty(TriggerArea& area);
    // The area's object moved or turned, and nothing else changed: an area out of play since
    // the last step (switched off or inactive, which marked it then) has nothing to bring up to
    // date, as it is neither filed nor touching anything. Cargo carries six such probes.
    // One that a step found on a layer meeting none, and that has only moved since, has no
    // overlaps to look at: it is only filed again, when asked about. Cargo's side markers are.
    void moved(TriggerArea& area) {
        if (!area.participating_ && !area.gridDirty_ && !area.contactDirty_) return;
        if (area.quietEra_ != era_) {
            markDirty(area);
        } else {
            quietMoved_ = true;
            if (!area.gridDirty_) {
                area.gridDirty_ = true;
                pending_.push_back(&area);
            }
        }
    }

    // Whether areas on layers a and b raise overlap events with each other (default: yes).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    // The earliest created enabled area on a layer in mask containing the point, or none.
    TriggerArea* overlapPoint(Vec2 p, std::uint32_t mask);
    // Every enabled area on a layer in mask within radius r of c, earliest created first.
    std::vector<TriggerArea*> overlapCircleAll(Vec2 c, float r, std::uint32_t mask);
    // The same into out (cleared first), which keeps its capacity for the next query.
    void overlapCircleAll(Vec2 c, float r, std::uint32_t mask, std::vector<TriggerArea*>& out);

    // Brings overlaps up to date and returns the pairs that began overlapping since last time,
    // in a deterministic order. The list is the physics world's own, valid until the next step.
    const std::vector<std::pair<TriggerArea*, TriggerArea*>>& step();

    std::size_t areaCount() const { return count_; }
    // Nothing moved or switched since the last step.
    bool settled() const { return dirty_.empty() && !quietMoved_; }

  private:
    // Brings up to date each area waiting that could be found on a layer in mask.
    void flush(std::uint32_t mask);
    void refresh(TriggerArea& a);
    void refreshGeometry(TriggerArea& a);
    struct Cells {
        int minX, minY, maxX, maxY;
    };
    static Cells cellsOf(const TriggerArea& a);
    void insertIntoGrid(TriggerArea& a);
    void removeFromGrid(TriggerArea& a, int filedLayer);
    static bool overlaps(const TriggerArea& a, const TriggerArea& b);
    static bool containsPoint(const TriggerArea& a, Vec2 p);
    static bool withinCircle(const TriggerArea& a, Vec2 c, float r);
    void dropContacts(TriggerArea& a);
    static std::int64_t key(int x, int y) {
        return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
    }
    // An area as a cell files it, with its layer's bit beside it: most areas near a moving one
    // are on layers it does not meet, and are passed over without being looked at.
    struct Filed {
        TriggerArea* area;
        std::uint32_t layerBit;
    };
    // A cell's areas on layers that meet some layer, and on layers that meet none, each list
    // earliest created first: a step's search for overlaps reads the first list only, and a
    // query reads only the lists its layers can be on.
    struct Cell {
        std::vector<Filed> meeting, quiet;
    };
    static std::uint32_t layerBit(int layer) {
        return layer >= 0 && layer <= 31 ? 1u << layer : 0u;
    }
    // The layers one meets, as bits; none for a layer outside the 32.
    std::uint32_t meets(int layer) const {
        return layer >= 0 && layer <= 31 ? collide_[layer] : 0u;
    }
    // The areas filed under a grid cell, earliest created first; null when none ever were.
    Cell* cellAt(int x, int y);
    // The same, made when missing: the dense box grows to take the cells in.
    Cell& cellFor(int x, int y);
    void growDense(int minX, int minY, int maxX, int maxY);
    // Files every area again by whether its layer meets any, after the collisions changed.
    void sortCells();

    static constexpr float kCell = 2.0f;
    static int cellIndex(float v);
    // The grid: a dense box of cells over where the areas are (the board and the screens' bands
    // around it), so a lookup is an index; anything far outside it, where the box would grow too
    // large, is filed by hash instead.
    static constexpr std::int64_t kMaxDenseCells = 1 << 16;
    int denseX_ = 0, denseY_ = 0, denseW_ = 0, denseH_ = 0;
    std::vector<Cell> dense_;
    std::unordered_map<std::int64_t, Cell> far_;
    // Areas whose place, shape, layer or state changed, to be worked out and filed again.
    std::vector<TriggerArea*> pending_;
    // Those of them passed over by the askers so far, and the layers they are filed on or stand
    // on now: an asker on none of these layers passes the whole list over.
    std::vector<TriggerArea*> waiting_;
    std::uint32_t waitingLayers_ = 0;
    // Areas changed since the last step, whose overlaps the next step looks at again.
    std::vector<TriggerArea*> dirty_;
    // Emptied contact lists of removed areas, for the next areas added.
    std::vector<std::vector<TriggerArea*>> spareContacts_;
    std::vector<TriggerArea*> work_, now_;
    std::vector<std::pair<TriggerArea*, TriggerArea*>> began_;
    std::uint32_t collide_[32];
    std::uint32_t meeting_ = ~0u;  // the layers that meet any layer
    std::uint32_t era_ = 1;        // one more each time the collisions between layers change
    bool quietMoved_ = false;      // an area that meets nothing moved since the last step
    std::uint32_t nextSerial_ = 1;
    std::size_t count_ = 0;
};

}  // namespace hm
