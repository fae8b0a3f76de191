#include "platform/physics.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace hm {

void TriggerArea::setCircle(float r, Vec2 off) {
    shape = Shape::Circle;
    radius = r;
    offset = off;
    points.clear();
    if (physics_) physics_->markDirty(*this);
}

void TriggerArea::setPolygon(std::vector<Vec2> pts) {
    shape = Shape::Polygon;
    points = std::move(pts);
    if (physics_) physics_->markDirty(*this);
}

void TriggerArea::onEnabledChanged() {
    if (physics_) physics_->markDirty(*this);
}

PhysicsWorld::PhysicsWorld() {
    std::fill(std::begin(collide_), std::end(collide_), ~0u);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool on) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (on) {
        collide_[a] |= 1u << b;
        collide_[b] |= 1u << a;
    } else {
        collide_[a] &= ~(1u << b);
        collide_[b] &= ~(1u << a);
    }
    ++era_;
    meeting_ = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (collide_[layer] != 0) meeting_ |= 1u << layer;
    sortCells();
}

void PhysicsWorld::sortCells() {
    auto sort = [this](Cell& cell) {
        std::vector<Filed> all;
        all.reserve(cell.meeting.size() + cell.quiet.size());
        std::merge(cell.meeting.begin(), cell.meeting.end(), cell.quiet.begin(), cell.quiet.end(),
                   std::back_inserter(all), [](const Filed& p, const Filed& q) {
                       return p.area->serial_ < q.area->serial_;
                   });
        cell.meeting.clear();
        cell.quiet.clear();
        for (const Filed& f : all) (meeting_ & f.layerBit ? cell.meeting : cell.quiet).push_back(f);
    };
    for (Cell& cell : dense_) sort(cell);
    for (auto& [k, cell] : far_) sort(cell);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return (meets(a) & layerBit(b)) != 0;
}

void PhysicsWorld::add(TriggerArea& a) {
    if (a.physics_) return;
    a.physics_ = this;
    a.serial_ = nextSerial_++;
    // A new area takes the contact list of one that went, room and all: cargo comes and goes
    // all run long, and its contacts then cost no allocation.
    if (a.contacts_.capacity() == 0 && !spareContacts_.empty()) {
        a.contacts_ = std::move(spareContacts_.back());
        spareContacts_.pop_back();
    }
    ++count_;
    markDirty(a);
}

void PhysicsWorld::remove(TriggerArea& a) {
    if (a.physics_ != this) return;
    dropContacts(a);
    if (a.contacts_.capacity() != 0) spareContacts_.push_back(std::move(a.contacts_));
    a.contacts_.clear();  // left valid and empty by the move
    if (a.participating_) removeFromGrid(a, a.layer_);
    a.participating_ = false;
    if (a.gridDirty_) std::erase(a.waiting_ ? waiting_ : pending_, &a);
    if (a.contactDirty_) std::erase(dirty_, &a);
    a.gridDirty_ = a.contactDirty_ = a.waiting_ = false;
    a.physics_ = nullptr;
    --count_;
}

void PhysicsWorld::markDirty(TriggerArea& a) {
    if (!a.gridDirty_) {
        a.gridDirty_ = true;
        pending_.push_back(&a);
    } else if (a.waiting_) {
        // It may stand on a new layer now, which the next asker must know to look for.
        waitingLayers_ |= layerBit(a.gameObject().layer());
    }
    if (!a.contactDirty_) {
        a.contactDirty_ = true;
        dirty_.push_back(&a);
    }
}

void PhysicsWorld::refreshGeometry(TriggerArea& a) {
    const GameObject& o = a.gameObject();
    const Vec2 scale = o.lossyScale();
    if (a.shape == TriggerArea::Shape::Circle) {
        a.center_ = o.transformPoint(toVec3(a.offset)).xy();
        a.worldRadius_ = a.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        a.worldPoints_.clear();
    } else {
        a.worldPoints_.resize(a.points.size());
        Vec2 sum{};
        for (std::size_t i = 0; i < a.points.size(); ++i) {
            a.worldPoints_[i] = o.transformPoint(toVec3(a.points[i])).xy();
            sum = sum + a.worldPoints_[i];
        }
        a.center_ = a.points.empty() ? o.position().xy() : sum * (1.0f / a.points.size());
        float r = 0;
        for (auto p : a.worldPoints_) r = std::max(r, distance(p, a.center_));
        a.worldRadius_ = r;
    }
}

// The grid column or row of a coordinate: floor(v / kCell) without the library call, which
// every moved area makes four of. Exact: halving is, and the truncation is mended below zero.
int PhysicsWorld::cellIndex(float v) {
    static_assert(kCell == 2.0f);
    const float half = v * 0.5f;
    const int i = static_cast<int>(half);
    return i - (static_cast<float>(i) > half ? 1 : 0);
}

PhysicsWorld::Cells PhysicsWorld::cellsOf(const TriggerArea& a) {
    const float r = a.worldRadius_;
    return {cellIndex(a.center_.x - r), cellIndex(a.center_.y - r), cellIndex(a.center_.x + r),
            cellIndex(a.center_.y + r)};
}

PhysicsWorld::Cell* PhysicsWorld::cellAt(int x, int y) {
    const int dx = x - denseX_, dy = y - denseY_;
    if (dx >= 0 && dx < denseW_ && dy >= 0 && dy < denseH_)
        return &dense_[static_cast<std::size_t>(dy) * static_cast<std::size_t>(denseW_) +
                       static_cast<std::size_t>(dx)];
    if (far_.empty()) return nullptr;
    const auto it = far_.find(key(x, y));
    return it == far_.end() ? nullptr : &it->second;
}

PhysicsWorld::Cell& PhysicsWorld::cellFor(int x, int y) {
    if (Cell* cell = cellAt(x, y)) return *cell;
    // Grown with room to spare around it, so that pieces moving about the edge do not grow it
    // again cell by cell.
    constexpr int kMargin = 4;
    const std::int64_t x0 = denseW_ ? std::min<std::int64_t>(denseX_, x - kMargin) : x - kMargin;
    const std::int64_t y0 = denseH_ ? std::min<std::int64_t>(denseY_, y - kMargin) : y - kMargin;
    const std::int64_t x1 =
        denseW_ ? std::max<std::int64_t>(denseX_ + denseW_ - 1, x + kMargin) : x + kMargin;
    const std::int64_t y1 =
        denseH_ ? std::max<std::int64_t>(denseY_ + denseH_ - 1, y + kMargin) : y + kMargin;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxDenseCells) return far_[key(x, y)];
    growDense(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
              static_cast<int>(y1));
    return *cellAt(x, y);
}

void PhysicsWorld::growDense(int minX, int minY, int maxX, int maxY) {
    const int w = maxX - minX + 1, h = maxY - minY + 1;
    std::vector<Cell> grown(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int dy = 0; dy < denseH_; ++dy)
        for (int dx = 0; dx < denseW_; ++dx) {
            const std::size_t to = static_cast<std::size_t>(denseY_ + dy - minY) * w +
                                   static_cast<std::size_t>(denseX_ + dx - minX);
            grown[to] = std::move(dense_[static_cast<std::size_t>(dy) * denseW_ + dx]);
        }
    dense_ = std::move(grown);
    denseX_ = minX;
    denseY_ = minY;
    denseW_ = w;
    denseH_ = h;
    // Cells filed far away that the box now covers move into it (rare: only near the edge of
    // where the box was refused), so that a cell is only ever in one place.
    for (auto it = far_.begin(); it != far_.end();) {
        const int x = static_cast<int>(it->first >> 32);
        const int y = static_cast<int>(static_cast<std::uint32_t>(it->first));
        if (x >= minX && x <= maxX && y >= minY && y <= maxY) {
            dense_[static_cast<std::size_t>(y - minY) * w + static_cast<std::size_t>(x - minX)] =
                std::move(it->second);
            it = far_.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::insertIntoGrid(TriggerArea& a) {
    const Cells c = cellsOf(a);
    a.minX_ = c.minX;
    a.minY_ = c.minY;
    a.maxX_ = c.maxX;
    a.maxY_ = c.maxY;
    for (int x = a.minX_; x <= a.maxX_; ++x)
        for (int y = a.minY_; y <= a.maxY_; ++y) {
            const Filed filed{&a, layerBit(a.layer_)};
            Cell& cell = cellFor(x, y);
            std::vector<Filed>& list = meeting_ & filed.layerBit ? cell.meeting : cell.quiet;
            auto it = std::lower_bound(
                list.begin(), list.end(), a.serial_,
                [](const Filed& f, std::uint32_t serial) { return f.area->serial_ < serial; });
            list.insert(it, filed);
        }
}

void PhysicsWorld::removeFromGrid(TriggerArea& a, int filedLayer) {
    for (int x = a.minX_; x <= a.maxX_; ++x)
        for (int y = a.minY_; y <= a.maxY_; ++y) {
            if (Cell* cell = cellAt(x, y)) {
                auto filedHere = [&a](const Filed& f) { return f.area == &a; };
                std::erase_if(meeting_ & layerBit(filedLayer) ? cell->meeting : cell->quiet,
                              filedHere);
            }
        }
}

void PhysicsWorld::dropContacts(TriggerArea& a) {
    for (auto* other : a.contacts_) std::erase(other->contacts_, &a);
    a.contacts_.clear();
}

void PhysicsWorld::flush(std::uint32_t mask) {
    // An area filed on a layer the asker passes over, and standing on one now, can change
    // nothing it sees: it waits, and is worked out once for an asker that looks at it. Side
    // markers move with their cargo all run long and are asked about only now and then.
    auto bits = [this](const TriggerArea& a) {
        return layerBit(a.layer_) | layerBit(a.gameObject().layer());
    };
    if (mask & waitingLayers_) {
        std::size_t kept = 0;
        waitingLayers_ = 0;
        for (TriggerArea* a : waiting_) {
            const std::uint32_t b = bits(*a);
            if (mask & b) {
                a->waiting_ = false;
                refresh(*a);
            } else {
                waiting_[kept++] = a;
                waitingLayers_ |= b;
            }
        }
        waiting_.resize(kept);
    }
    for (TriggerArea* a : pending_) {
        const std::uint32_t b = bits(*a);
        if (mask & b) {
            refresh(*a);
        } else {
            a->waiting_ = true;
            waiting_.push_back(a);
            waitingLayers_ |= b;
        }
    }
    pending_.clear();
}

void PhysicsWorld::refresh(TriggerArea& a) {
    a.gridDirty_ = false;
    const bool was = a.participating_;
    const int filedLayer = a.layer_;
    a.participating_ = a.enabled() && a.gameObject().activeInHierarchy();
    a.layer_ = a.gameObject().layer();
    if (a.participating_) refreshGeometry(a);
    // Most moves stay within the grid cells the area already covers: nothing to re-file
    // (unless the layer filed with it changed).
    if (was && a.participating_ && a.layer_ == filedLayer) {
        const Cells c = cellsOf(a);
        if (c.minX == a.minX_ && c.minY == a.minY_ && c.maxX == a.maxX_ && c.maxY == a.maxY_)
            return;
    }
    if (was) removeFromGrid(a, filedLayer);
    if (a.participating_) insertIntoGrid(a);
}

bool PhysicsWorld::containsPoint(const TriggerArea& a, Vec2 p) {
    if (a.shape == TriggerArea::Shape::Circle) {
        const Vec2 d = p - a.center_;
        return dot(d, d) <= a.worldRadius_ * a.worldRadius_;
    }
    const auto& pts = a.worldPoints_;
    if (pts.size() < 3) return false;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 e = pts[(i + 1) % pts.size()] - pts[i];
        const Vec2 d = p - pts[i];
        if (e.x * d.y - e.y * d.x < -1e-6f) return false;
    }
    return true;
}

namespace {

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = dot(ab, ab);
    float t = len2 > 0 ? dot(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return distance(p, a + ab * t);
}

// Separating axis test for two convex polygons.
bool polygonsOverlap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    auto separated = [](const std::vector<Vec2>& p, const std::vector<Vec2>& q) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 e = p[(i + 1) % p.size()] - p[i];
            const Vec2 n{-e.y, e.x};
            float pMin = std::numeric_limits<float>::max(), pMax = -pMin;
            float qMin = pMin, qMax = -pMin;
            for (auto v : p) pMin = std::min(pMin, dot(v, n)), pMax = std::max(pMax, dot(v, n));
            for (auto v : q) qMin = std::min(qMin, dot(v, n)), qMax = std::max(qMax, dot(v, n));
            if (pMax < qMin || qMax < pMin) return true;
        }
        return false;
    };
    return !separated(a, b) && !separated(b, a);
}

}  // namespace

bool PhysicsWorld::withinCircle(const TriggerArea& a, Vec2 c, float r) {
    if (a.shape == TriggerArea::Shape::Circle) {
        const float rr = r + a.worldRadius_;
        const Vec2 d = c - a.center_;
        return dot(d, d) <= rr * rr;
    }
    if (containsPoint(a, c)) return true;
    const auto& pts = a.worldPoints_;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (distanceToSegment(c, pts[i], pts[(i + 1) % pts.size()]) <= r) return true;
    return false;
}

bool PhysicsWorld::overlaps(const TriggerArea& a, const TriggerArea& b) {
    using S = TriggerArea::Shape;
    // Touching is not overlapping: neighbouring pieces share no area.
    if (a.shape == S::Circle && b.shape == S::Circle) {
        const float rr = a.worldRadius_ + b.worldRadius_;
        const Vec2 d = a.center_ - b.center_;
        return dot(d, d) < rr * rr;
    }
    if (a.shape == S::Circle) return withinCircle(b, a.center_, a.worldRadius_ * 0.9999f);
    if (b.shape == S::Circle) return withinCircle(a, b.center_, b.worldRadius_ * 0.9999f);
    return polygonsOverlap(a.worldPoints_, b.worldPoints_);
}

TriggerArea* PhysicsWorld::overlapPoint(Vec2 p, std::uint32_t mask) {
    flush(mask);
    const auto* cell = cellAt(cellIndex(p.x), cellIndex(p.y));
    if (!cell) return nullptr;
    // The earliest created in either list (each is sorted by creation).
    TriggerArea* found = nullptr;
    if (mask & meeting_)
        for (const Filed& f : cell->meeting) {
            if (!(mask & f.layerBit)) continue;
            if (containsPoint(*f.area, p)) {
                found = f.area;
                break;
            }
        }
    if (mask & ~meeting_)
        for (const Filed& f : cell->quiet) {
            if (found && f.area->serial_ > found->serial_) break;
            if (!(mask & f.layerBit)) continue;
            if (containsPoint(*f.area, p)) return f.area;
        }
    return found;
}

std::vector<TriggerArea*> PhysicsWorld::overlapCircleAll(Vec2 c, float r, std::uint32_t mask) {
    std::vector<TriggerArea*> out;
    overlapCircleAll(c, r, mask, out);
    return out;
}

void PhysicsWorld::overlapCircleAll(Vec2 c, float r, std::uint32_t mask,
                                    std::vector<TriggerArea*>& out) {
    flush(mask);
    out.clear();
    const int x0 = cellIndex(c.x - r);
    const int x1 = cellIndex(c.x + r);
    const int y0 = cellIndex(c.y - r);
    const int y1 = cellIndex(c.y + r);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const auto* cell = cellAt(x, y);
            if (!cell) continue;
            for (const auto* list : {&cell->meeting, &cell->quiet})
                for (const Filed& f : *list) {
                    TriggerArea* a = f.area;
                    if (!(mask & f.layerBit)) continue;
                    if (std::find(out.begin(), out.end(), a) != out.end()) continue;
                    if (withinCircle(*a, c, r)) out.push_back(a);
                }
        }
    std::sort(out.begin(), out.end(),
              [](TriggerArea* p, TriggerArea* q) { return p->serial_ < q->serial_; });
}

const std::vector<std::pair<TriggerArea*, TriggerArea*>>& PhysicsWorld::step() {
    // Areas on layers that meet none are found by queries only, and wait for them.
    flush(meeting_);
    std::vector<std::pair<TriggerArea*, TriggerArea*>>& began = began_;
    began.clear();
    quietMoved_ = false;
    if (dirty_.empty()) return began;
    // Both lists keep their capacity from frame to frame.
    work_.clear();
    work_.swap(dirty_);
    std::sort(work_.begin(), work_.end(),
              [](TriggerArea* p, TriggerArea* q) { return p->serial_ < q->serial_; });
    std::vector<TriggerArea*>& now = now_;
    for (auto* a : work_) {
        a->contactDirty_ = false;
        // layersCollide(a's layer, b's layer), with a's row read once.
        const std::uint32_t hits = meets(a->layer_);
        // Whether it meets nothing is decided afresh after every change, here. An area still
        // waiting to be worked out stands on a layer that meets none, as the one it was filed
        // on does (the flush above saw to that).
        a->quietEra_ = hits == 0 ? era_ : 0;
        if (!a->participating_ || hits == 0) {
            dropContacts(*a);
            continue;
        }
        now.clear();
        for (int x = a->minX_; x <= a->maxX_; ++x)
            for (int y = a->minY_; y <= a->maxY_; ++y) {
                const auto* cell = cellAt(x, y);
                if (!cell) continue;
                // Only layers that meet some layer can be among those a's meets.
                for (const Filed& f : cell->meeting) {
                    if (!(hits & f.layerBit) || f.area == a) continue;
                    TriggerArea* b = f.area;
                    if (std::find(now.begin(), now.end(), b) != now.end()) continue;
                    if (overlaps(*a, *b)) now.push_back(b);
                }
            }
        // Pairs that stopped overlapping are forgotten, so a later overlap begins again.
        for (std::size_t i = 0; i < a->contacts_.size();) {
            TriggerArea* b = a->contacts_[i];
            if (std::find(now.begin(), now.end(), b) == now.end()) {
                std::erase(b->contacts_, a);
                a->contacts_.erase(a->contacts_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        for (auto* b : now) {
            if (std::find(a->contacts_.begin(), a->contacts_.end(), b) != a->contacts_.end())
                continue;
            a->contacts_.push_back(b);
            b->contacts_.push_back(a);
            if (a->serial_ < b->serial_)
                began.emplace_back(a, b);
            else
                began.emplace_back(b, a);
        }
    }
    return began;
}

}  // namespace hm
