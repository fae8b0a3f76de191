#include "tools/solver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#include "board/board_names.hpp"
#include "board/run_state.hpp"
#include "cargo/collector.hpp"
#include "cargo/combiner.hpp"
#include "cargo/unit_b.hpp"
#include "goals/level_units.hpp"
#include "modules/flag.hpp"
#include "modules/logic.hpp"
#include "modules/module.hpp"
#include "persistence/data_manager.hpp"
#include "persistence/solution_string.hpp"
#include "scene/game_session.hpp"
#include "scene/level_run.hpp"

namespace hm::solver {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::PushPull:
            return "PushPull";
        case Kind::Mover:
            return "Mover";
        case Kind::Rotator:
            return "Rotator";
        case Kind::Spinner:
            return "Spinner";
        case Kind::Switcher:
            return "Switcher";
    }
    return "";
}

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::Complete:
            return "complete";
        case Verdict::Error:
            return "error";
        case Verdict::Repeat:
            return "repeat";
        case Verdict::Timeout:
            return "timeout";
    }
    return "";
}

namespace {

// Cell centres as solution strings write them: two decimals.
float rounded(float v) {
    return std::round(v * 100.0f) / 100.0f;
}

}  // namespace

std::string solutionText(const Arrangement& a) {
    std::string out;
    for (std::size_t i = 0; i < a.modules.size(); ++i) {
        const Placement& p = a.modules[i];
        const Vec2 c = board::latticeCentre(p.cell.k, p.cell.j);
        SolutionEntry e;
        e.kind = kindName(p.kind);
        e.rotation = static_cast<float>(p.dir * 60);
        e.order = a.order[i];
        e.switchText = p.push ? "True" : "False";
        e.phaseMode = a.phase[i];
        e.x = rounded(c.x);
        e.y = rounded(c.y);
        if (!out.empty()) out += "*";
        out += formatModuleEntry(e);
    }
    for (LevelCell cell : a.combiners) {
        const Vec2 c = board::latticeCentre(cell.k, cell.j);
        if (!out.empty()) out += "*";
        out += formatCombinerEntry(rounded(c.x), rounded(c.y));
    }
    return out;
}

std::optional<Arrangement> arrangementOf(const std::string& text) {
    const ParsedSolution parsed = parseSolutionString(text);
    if (parsed.skipped) return std::nullopt;
    auto cellOf = [](float x, float y) -> std::optional<LevelCell> {
        const int k = static_cast<int>(std::lround((x - 3.24f) / board::kColumnStep));
        const float y0 = (k % 2 == 0) ? 1.05f : 0.26f;
        const int j = static_cast<int>(std::lround((y - y0) / board::kCellStep));
        const Vec2 c = board::latticeCentre(k, j);
        if (std::fabs(c.x - x) > 0.05f || std::fabs(c.y - y) > 0.05f) return std::nullopt;
        return LevelCell{k, j};
    };
    Arrangement a;
    for (const auto& e : parsed.entries) {
        const auto cell = cellOf(e.x, e.y);
        if (!cell) return std::nullopt;
        if (e.isCombiner()) {
            a.combiners.push_back(*cell);
            continue;
        }
        Placement p;
        bool known = false;
        for (Kind k : {Kind::PushPull, Kind::Mover, Kind::Rotator, Kind::Spinner, Kind::Switcher})
            if (e.kind == kindName(k)) p.kind = k, known = true;
        if (!known) return std::nullopt;
        p.cell = *cell;
        p.dir = ((static_cast<int>(std::lround(e.rotation / 60.0f)) % 6) + 6) % 6;
        p.push = p.kind == Kind::Switcher || e.switchText == "True";
        a.modules.push_back(p);
        a.order.push_back(e.order);
        a.phase.push_back(e.phaseMode);
    }
    return a;
}

// ---------------------------------------------------------------------------------------------
// Lattice arithmetic for the screen. The game itself never computes neighbours; the solver
// does, on a model of the board, and only to rule arrangements out before running them. Cells
// are (column k, half-row y2) with y2 = 2j + 1 in even columns and 2j in odd ones, so that the
// six neighbours are (0, +-2) and (+-1, +-1).

namespace {

struct Hex {
    int k = 0, y = 0;
    friend bool operator==(Hex, Hex) = default;
};

Hex toHex(LevelCell c) {
    return {c.k, 2 * c.j + (c.k % 2 == 0 ? 1 : 0)};
}

// Forward for orientation steps 0..5 (counter-clockwise from up): a piece at orientation t
// faces (-sin t, cos t).
constexpr Hex kDir[6] = {{0, 2}, {-1, 1}, {-1, -1}, {0, -2}, {1, -1}, {1, 1}};

Hex step(Hex h, int dir, int n = 1) {
    const Hex d = kDir[((dir % 6) + 6) % 6];
    return {h.k + d.k * n, h.y + d.y * n};
}

// A pattern seen on the board when its block is turned by r steps counter-clockwise: world
// side w carries what the block's own side w + r carries.
SidePattern turned(const SidePattern& own, int r) {
    SidePattern out{};
    for (int w = 0; w < 6; ++w)
        out[static_cast<std::size_t>(w)] = own[static_cast<std::size_t>(((w + r) % 6 + 6) % 6)];
    return out;
}

enum CellKind : std::uint8_t { kOff, kFree, kBlocked, kGenerator, kCollector };

// The level's board on a dense grid wide enough for every probe point of every module.
struct BoardModel {
    int k0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<std::uint8_t> kind;
    std::vector<std::int8_t> collectorAt;  // collector index or -1

    explicit BoardModel(const LevelDescription& d) {
        int kmin = 1000, kmax = -1000, ymin = 1000, ymax = -1000;
        auto see = [&](LevelCell c) {
            const Hex x = toHex(c);
            kmin = std::min(kmin, x.k), kmax = std::max(kmax, x.k);
            ymin = std::min(ymin, x.y), ymax = std::max(ymax, x.y);
        };
        for (auto c : d.cells) see(c);
        for (auto c : d.blocked) see(c);
        for (auto& g : d.generators) see(g.cell);
        for (auto& c : d.collectors) see(c.cell);
        // A Mover reaches seven cells ahead; one more for a block it carries.
        k0 = kmin - 9, y0 = ymin - 18;
        w = kmax - kmin + 19, h = ymax - ymin + 37;
        kind.assign(static_cast<std::size_t>(w * h), kOff);
        collectorAt.assign(kind.size(), -1);
        for (auto c : d.cells) kind[static_cast<std::size_t>(index(toHex(c)))] = kFree;
        for (auto c : d.blocked) kind[static_cast<std::size_t>(index(toHex(c)))] = kBlocked;
        for (auto& g : d.generators)
            kind[static_cast<std::size_t>(index(toHex(g.cell)))] = kGenerator;
        for (std::size_t i = 0; i < d.collectors.size(); ++i) {
            const int at = index(toHex(d.collectors[i].cell));
            kind[static_cast<std::size_t>(at)] = kCollector;
            collectorAt[static_cast<std::size_t>(at)] = static_cast<std::int8_t>(i);
        }
    }
    int index(Hex x) const {
        const int a = x.k - k0, b = x.y - y0;
        if (a < 0 || b < 0 || a >= w || b >= h) return -1;
        return a * h + b;
    }
};

// Where a module looks for things to move, in one direction.
void probePoints(const Placement& p, bool push, std::vector<Hex>& out) {
    const Hex at = toHex(p.cell);
    switch (p.kind) {
        case Kind::PushPull:
            out.push_back(step(at, p.dir, push ? 1 : 2));
            break;
        case Kind::Mover:
            for (int i = push ? 1 : 2; i <= 6; ++i) out.push_back(step(at, p.dir, i));
            break;
        case Kind::Rotator:  // it turns as it acts, so in time it looks at every neighbour
            for (int d = 0; d < 6; ++d) out.push_back(step(at, d));
            break;
        case Kind::Spinner:
            out.push_back(step(at, push ? p.dir : p.dir + 3));
            break;
        case Kind::Switcher:
            break;  // it flips switches; it moves nothing
    }
}

// One move a module can make of a block at `from` (turned by r): where it goes and its turn.
template <class F>
void movesOf(const Placement& p, bool push, Hex from, F&& emit) {
    const Hex at = toHex(p.cell);
    switch (p.kind) {
        case Kind::PushPull:
            if (push && from == step(at, p.dir, 1)) emit(step(at, p.dir, 2), 0);
            if (!push && from == step(at, p.dir, 2)) emit(step(at, p.dir, 1), 0);
            break;
        case Kind::Mover:
            for (int i = push ? 1 : 2; i <= 6; ++i)
                if (from == step(at, p.dir, i)) emit(step(at, p.dir, push ? i + 1 : i - 1), 0);
            break;
        case Kind::Rotator:
            for (int d = 0; d < 6; ++d)
                if (from == step(at, d)) emit(step(at, push ? d - 1 : d + 1), push ? -1 : 1);
            break;
        case Kind::Spinner:
            if (push && from == step(at, p.dir)) emit(from, -1);
            if (!push && from == step(at, p.dir + 3)) emit(from, 1);
            break;
        case Kind::Switcher:
            break;
    }
}

}  // namespace

bool patternsPossible(const LevelDescription& d) {
    if (d.Combiner) return true;
    const bool turns = d.Rotator || d.Spinner;
    for (const auto& c : d.collectors) {
        bool ok = false;
        for (const auto& g : d.generators)
            for (int r = 0; r < (turns ? 6 : 1) && !ok; ++r) ok = turned(g.pattern, r) == c.pattern;
        if (!ok) return false;
    }
    return true;
}

struct Screener::Model : BoardModel {
    using BoardModel::BoardModel;
};

Screener::Screener(const LevelDescription& level)
    : level_(level), model_(std::make_unique<Model>(level)) {}
Screener::~Screener() = default;

Screen screen(const LevelDescription& d, const Arrangement& a) {
    return Screener(d)(a);
}

bool Screener::feeds(const std::vector<Placement>& partial, const Placement& next) const {
    const BoardModel& m = *model_;
    // Cells that blocks can reach through the partial machine, both directions counted.
    std::vector<std::uint8_t> reach(m.kind.size(), 0);
    std::vector<Hex> queue;
    auto visit = [&](Hex at) {
        const int i = m.index(at);
        if (i < 0 || reach[static_cast<std::size_t>(i)]) return;
        const std::uint8_t k = m.kind[static_cast<std::size_t>(i)];
        if (k == kBlocked) return;
        reach[static_cast<std::size_t>(i)] = 1;
        if (k != kCollector) queue.push_back(at);
    };
    for (const auto& g : level_.generators) visit(toHex(g.cell));
    while (!queue.empty()) {
        const Hex h = queue.back();
        queue.pop_back();
        for (const auto& p : partial) {
            auto emit = [&](Hex to, int) { visit(to); };
            movesOf(p, true, h, emit);
            movesOf(p, false, h, emit);
        }
    }
    std::vector<Hex> probes;
    probePoints(next, true, probes);
    probePoints(next, false, probes);
    for (Hex x : probes) {
        const int i = m.index(x);
        if (i >= 0 && reach[static_cast<std::size_t>(i)]) return true;
    }
    // A switcher earns its place by flipping a module of the machine.
    if (next.kind == Kind::Switcher)
        for (const auto& p : partial)
            if (toHex(p.cell) == step(toHex(next.cell), next.dir)) return true;
    return false;
}

Screen Screener::operator()(const Arrangement& a) const {
    const LevelDescription& d = level_;
    const BoardModel& m = *model_;

    // A switcher on the board may flip any module, so then both directions count.
    const bool switching = std::any_of(a.modules.begin(), a.modules.end(),
                                       [](const Placement& p) { return p.kind == Kind::Switcher; });
    std::vector<int> moduleCell;
    for (const auto& p : a.modules) moduleCell.push_back(m.index(toHex(p.cell)));
    std::vector<Hex> probes;
    for (const auto& p : a.modules) {
        probes.clear();
        if (switching || p.push) probePoints(p, true, probes);
        if (switching || !p.push) probePoints(p, false, probes);
        for (Hex x : probes) {
            const int i = m.index(x);
            // A module that can be moved or turned changes the lines of the machine: no
            // conclusion is drawn then.
            if (i >= 0 && std::find(moduleCell.begin(), moduleCell.end(), i) != moduleCell.end())
                return Screen::Moves;
        }
    }
    const bool combining = !a.combiners.empty();
    std::vector<int> combinerCell;
    for (auto c : a.combiners) combinerCell.push_back(m.index(toHex(c)));

    // Search over (cell, turn, generator): which block states can exist at all.
    const int G = static_cast<int>(d.generators.size());
    const int R = combining ? 1 : 6;
    const std::size_t cells = m.kind.size();
    std::vector<std::uint8_t> seen(cells * static_cast<std::size_t>(R * G), 0);
    std::vector<std::uint8_t> combinerReached(a.combiners.size(), 0);
    std::vector<std::uint8_t> satisfied(d.collectors.size(), 0);
    struct Node {
        Hex at;
        int r, g;
    };
    std::vector<Node> queue;
    auto visit = [&](Hex at, int r, int g) {
        const int i = m.index(at);
        if (i < 0) return;
        const std::uint8_t k = m.kind[static_cast<std::size_t>(i)];
        if (k == kBlocked) return;  // the run fails there
        if (std::find(moduleCell.begin(), moduleCell.end(), i) != moduleCell.end())
            return;  // so it does on a module
        r = combining ? 0 : ((r % 6) + 6) % 6;
        if (k == kCollector) {
            const int c = m.collectorAt[static_cast<std::size_t>(i)];
            // A block on a collector is taken or fails the run: either way it goes no further.
            if (combining || turned(d.generators[static_cast<std::size_t>(g)].pattern, r) ==
                                 d.collectors[static_cast<std::size_t>(c)].pattern)
                satisfied[static_cast<std::size_t>(c)] = 1;
            return;
        }
        const std::size_t key = (static_cast<std::size_t>(i) * static_cast<std::size_t>(R) +
                                 static_cast<std::size_t>(r)) *
                                    static_cast<std::size_t>(G) +
                                static_cast<std::size_t>(g);
        if (seen[key]) return;
        seen[key] = 1;
        for (std::size_t c = 0; c < combinerCell.size(); ++c)
            if (combinerCell[c] == i) combinerReached[c] = 1;
        queue.push_back({at, r, g});
    };
    for (int g = 0; g < G; ++g) visit(toHex(d.generators[static_cast<std::size_t>(g)].cell), 0, g);
    while (!queue.empty()) {
        const Node n = queue.back();
        queue.pop_back();
        for (const auto& p : a.modules) {
            auto emit = [&](Hex to, int dr) { visit(to, n.r + dr, n.g); };
            if (switching || p.push) movesOf(p, true, n.at, emit);
            if (switching || !p.push) movesOf(p, false, n.at, emit);
        }
    }
    for (auto s : satisfied)
        if (!s) return Screen::Unreachable;
    // A combiner that no block can reach merges nothing: the same arrangement without it is
    // searched as well and does at least as well (nothing moves onto the combiner either).
    for (auto r : combinerReached)
        if (!r) return Screen::Unreachable;
    return Screen::Run;
}

// ---------------------------------------------------------------------------------------------

const std::vector<Schedule>& schedules(int n) {
    static std::mutex mu;
    static std::map<int, std::vector<Schedule>> cache;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    std::vector<std::vector<int>> phaseVectors;
    std::vector<int> pv(static_cast<std::size_t>(n), 1);
    while (true) {
        phaseVectors.push_back(pv);
        int i = 0;
        while (i < n && pv[static_cast<std::size_t>(i)] == 3) pv[static_cast<std::size_t>(i++)] = 1;
        if (i == n) break;
        ++pv[static_cast<std::size_t>(i)];
    }
    // Fewest modules with a single phase first: they idle least.
    std::stable_sort(phaseVectors.begin(), phaseVectors.end(), [](const auto& x, const auto& y) {
        return std::count(x.begin(), x.end(), 1) > std::count(y.begin(), y.end(), 1);
    });
    std::set<std::vector<int>> keys;
    std::vector<Schedule> out;
    std::vector<int> perm(static_cast<std::size_t>(n));
    for (const auto& phase : phaseVectors) {
        for (int i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = i;
        do {
            // perm[s] = the module acting at position s of the order.
            std::vector<int> seq;
            for (int cycle = 1; cycle <= 2; ++cycle)
                for (int s = 0; s < n; ++s) {
                    const int mod = perm[static_cast<std::size_t>(s)];
                    const int pm = phase[static_cast<std::size_t>(mod)];
                    if (pm == 1 || (pm == 2 && cycle == 1) || (pm == 3 && cycle == 2))
                        seq.push_back(mod);
                }
            // The shortest period of the endless sequence is what the machine does.
            std::size_t period = seq.size();
            for (std::size_t q = 1; q < seq.size(); ++q) {
                if (seq.size() % q) continue;
                bool ok = true;
                for (std::size_t i = q; i < seq.size() && ok; ++i) ok = seq[i] == seq[i - q];
                if (ok) {
                    period = q;
                    break;
                }
            }
            seq.resize(period);
            if (!keys.insert(seq).second) continue;
            Schedule s;
            s.order.assign(static_cast<std::size_t>(n), 0);
            for (int pos = 0; pos < n; ++pos)
                s.order[static_cast<std::size_t>(perm[static_cast<std::size_t>(pos)])] = pos + 1;
            s.phase = phase;
            out.push_back(std::move(s));
        } while (std::next_permutation(perm.begin(), perm.end()));
    }
    return cache.emplace(n, std::move(out)).first->second;
}

std::vector<Placement> placements(const LevelDescription& d) {
    std::vector<Kind> kinds;
    if (d.PushPull) kinds.push_back(Kind::PushPull);
    if (d.Mover) kinds.push_back(Kind::Mover);
    if (d.Rotator) kinds.push_back(Kind::Rotator);
    if (d.Spinner) kinds.push_back(Kind::Spinner);
    if (d.Switcher) kinds.push_back(Kind::Switcher);
    std::vector<Hex> ends;
    for (auto& g : d.generators) ends.push_back(toHex(g.cell));
    for (auto& c : d.collectors) ends.push_back(toHex(c.cell));
    std::vector<std::pair<int, Placement>> scored;
    std::vector<Hex> probes;
    for (LevelCell cell : d.cells)
        for (Kind k : kinds)
            for (int dir = 0; dir < 6; ++dir)
                for (bool push : {true, false}) {
                    if (k == Kind::Switcher && !push) continue;  // its switch is fixed
                    Placement p{k, cell, dir, push};
                    // Promise: how many generators and collectors the module looks at or
                    // delivers to, in either direction.
                    int score = 0;
                    probes.clear();
                    probePoints(p, true, probes);
                    probePoints(p, false, probes);
                    if (k == Kind::Switcher) probes.push_back(step(toHex(cell), dir));
                    for (Hex e : ends) {
                        score += 2 * static_cast<int>(std::count(probes.begin(), probes.end(), e));
                        auto land = [&](Hex to, int) { score += to == e; };
                        for (Hex from : probes) {
                            movesOf(p, push, from, land);
                        }
                    }
                    scored.push_back({score, p});
                }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Placement> out;
    for (auto& s : scored) out.push_back(s.second);
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

class EngineRunner : public CandidateRunner {
  public:
    EngineRunner(const LevelDescription& level, const std::filesystem::path& dataDir,
                 double maxSeconds, bool reuse)
        : session_(dataDir), level_(level), maxSeconds_(maxSeconds), reuse_(reuse) {
        session_.setFastForward(true);
        auto see = [&](LevelCell c) {
            const Vec2 p = board::latticeCentre(c.k, c.j);
            lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y)};
            hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y)};
        };
        for (auto c : level.cells) see(c);
        for (auto c : level.blocked) see(c);
        for (auto& g : level.generators) see(g.cell);
        for (auto& c : level.collectors) see(c.cell);
    }

    CandidateResult run(const std::string& text) override {
        Logic& logic = session_.logic();
        RunState& rs = runState(session_.world());
        if (!built_ || !reuse_) {
            if (logic.init) {
                session_.send("Stop");
                for (int i = 0; i < 600 && logic.stop; ++i) session_.step();
            }
            rs = RunState{};
            session_.openLevel(level_, text);
            session_.step();
            built_ = true;
        } else {
            // Stop resets the board to the last arrangement; the new one replaces it as pasting
            // does: every piece removed, the text rebuilt on the free cells.
            if (logic.init || logic.stop) {
                if (!logic.stop) session_.send("Stop");
                for (int i = 0; i < 600 && logic.stop; ++i) session_.step();
            }
            DataManager& dm = session_.dataManager();
            dm.DeleteAll();
            dm.strA = text;
            dm.strToLoad = text;
            dm.currentVersion = 1;
            dm.OpenVersion();
            session_.step();
        }
        session_.send("SpeedPlay");
        World& w = session_.world();
        const long long startFrame = w.frameCount();
        const double startTime = w.time().time();
        seen_.clear();
        drift_.clear();
        rests_.clear();
        CandidateResult r;
        while (true) {
            if (rs.complete) {
                r.verdict = Verdict::Complete;
                r.score = session_.levelUnits().currentUnits;
                break;
            }
            if (rs.error) {
                r.verdict = Verdict::Error;
                break;
            }
            if (w.time().time() - startTime >= maxSeconds_) {
                r.verdict = Verdict::Timeout;
                break;
            }
            // Between activations the board is at rest and its state is all that decides what
            // follows; the same state at the same point of the order means an endless loop.
            if (logic.init && logic.finish && !rs.onMove) {
                stateKey(key_);
                if (!seen_.insert(key_).second || walksAway()) {
                    r.verdict = Verdict::Repeat;
                    break;
                }
            }
            // Idle stretches (waits, pauses) go in one step, as `run` takes them, stopping short
            // of the time limit.
            const double add = static_cast<double>(GameSession::kFrame) * w.time().timeScale();
            const double left = maxSeconds_ - (w.time().time() - startTime);
            const int limit =
                add > 0 ? static_cast<int>(std::min(4096.0, std::floor(left / add) - 2.0)) : 0;
            if (limit > 0 && session_.fastForward(limit) > 0) continue;
            session_.step();
        }
        r.frames = w.frameCount() - startFrame;
        return r;
    }

  private:
    struct KeyHash {
        std::size_t operator()(const std::string& s) const { return std::hash<std::string>()(s); }
    };

    // Places to a ten-thousandth of a unit and turns to a thousandth of a degree: turning about
    // a module's centre leaves float noise far below anything a point query can tell apart, and
    // without rounding such a loop would never be seen to repeat.
    static void putPlace(std::string& k, float v) {
        put(k, static_cast<int>(std::lround(static_cast<double>(v) * 1e4)));
    }
    static void putTurn(std::string& k, float degrees) {
        double d = std::fmod(static_cast<double>(degrees), 360.0);
        if (d < 0) d += 360.0;
        long t = std::lround(d * 1e3);
        if (t == 360000) t = 0;
        put(k, static_cast<int>(t));
    }
    static void put(std::string& k, int v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        k.append(b, sizeof v);
    }

    // Everything that decides the rest of a run once the board is at rest: the place in the
    // order, every module's place, turn, switch and phase, every block's place, turn, pieces and
    // whether a combiner holds it, the combiners' state and the collectors' counts.
    void stateKey(std::string& k) {
        k.clear();
        Scene& sc = session_.scene();
        Logic& logic = session_.logic();
        put(k, logic.step);
        put(k, logic.p);
        for (ObjectRef ref : logic.sortedUnits) {
            GameObject* u = sc.get(ref);
            if (!u) {
                put(k, -1);
                continue;
            }
            const Vec3 p = u->position();
            putPlace(k, p.x), putPlace(k, p.y), putTurn(k, u->rotation());
            if (auto* m = u->get<Module>()) put(k, (m->push ? 1 : 0) | (m->currentPhase << 1));
        }
        blocks_.clear();
        for (const char* tag : {board::kTagUnitB, board::kTagUnitA}) {
            for (GameObject* b : sc.findAllWithTag(tag)) {
                std::string e;
                const Vec3 p = b->position();
                putPlace(e, p.x), putPlace(e, p.y), putTurn(e, b->rotation());
                int bits = tag == board::kTagUnitA ? 64 : 0;
                if (auto* ub = b->get<UnitB>()) {
                    const bool s[6] = {ub->m1, ub->m2, ub->m3, ub->m4, ub->m5, ub->m6};
                    for (int i = 0; i < 6; ++i) bits |= s[i] << i;
                }
                put(e, bits);
                blocks_.push_back(std::move(e));
            }
        }
        std::sort(blocks_.begin(), blocks_.end());
        put(k, static_cast<int>(blocks_.size()));
        for (auto& e : blocks_) k += e;
        for (GameObject* c : sc.findAllWithTag(board::kTagCombiner)) {
            if (auto* cb = c->get<Combiner>()) {
                put(k, cb->usedCombiner ? 1 : 0);
                putPlace(k, cb->unitAtempPos.x), putPlace(k, cb->unitAtempPos.y);
                GameObject* held = sc.get(cb->tempUnitA);
                put(k, held ? 1 : 0);
                if (held) putPlace(k, held->position().x), putPlace(k, held->position().y);
            }
        }
        for (GameObject* c : sc.findAllWithTag(board::kTagCollector))
            if (auto* col = c->get<Collector>())
                put(k, std::min(col->accepted, 6));  // a full bar stays full
    }

    // A machine whose modules have all left the board far behind, and that repeats itself up to
    // a shift which carries it further away, never comes back: its future is the same period
    // shifted again and again, touching nothing but itself and the blocks it takes along. It
    // cannot complete.
    bool walksAway() {
        Scene& sc = session_.scene();
        Logic& logic = session_.logic();
        // Blocks near the board stay with it; the others travel with the machine.
        constexpr float kNear = 2.0f;
        // Farther than any probe point reaches (a Mover's seventh cell) plus a move in progress.
        constexpr float kReach = 15.0f;
        const Vec2 nearLo{lo_.x - kNear, lo_.y - kNear}, nearHi{hi_.x + kNear, hi_.y + kNear};
        const Vec2 lo{nearLo.x - kReach, nearLo.y - kReach},
            hi{nearHi.x + kReach, nearHi.y + kReach};
        auto inside = [](Vec2 p, Vec2 l, Vec2 h) {
            return p.x >= l.x && p.x <= h.x && p.y >= l.y && p.y <= h.y;
        };
        auto forget = [&] {
            rests_.clear();
            drift_.clear();
            return false;
        };
        std::vector<Vec2> moving;
        for (ObjectRef ref : logic.sortedUnits) {
            GameObject* u = sc.get(ref);
            if (!u || inside(u->position().xy(), lo, hi)) return forget();
            moving.push_back(u->position().xy());
        }
        if (moving.empty()) return false;
        const Vec2 origin = moving[0];
        std::string shape;
        put(shape, logic.step);
        put(shape, logic.p);
        auto relative = [&](std::string& k, GameObject& o) {
            putPlace(k, o.position().x - origin.x);
            putPlace(k, o.position().y - origin.y);
            putTurn(k, o.rotation());
        };
        for (ObjectRef ref : logic.sortedUnits) {
            GameObject* u = sc.get(ref);
            relative(shape, *u);
            if (auto* m = u->get<Module>()) put(shape, (m->push ? 1 : 0) | (m->currentPhase << 1));
        }
        std::vector<std::string> home, travelling;
        for (const char* tag : {board::kTagUnitB, board::kTagUnitA})
            for (GameObject* b : sc.findAllWithTag(tag)) {
                std::string e;
                const Vec2 p = b->position().xy();
                const bool near = inside(p, nearLo, nearHi);
                if (!near) {
                    if (inside(p, lo, hi)) return forget();
                    moving.push_back(p);
                    relative(e, *b);
                } else {
                    putPlace(e, p.x), putPlace(e, p.y), putTurn(e, b->rotation());
                }
                int bits = tag == board::kTagUnitA ? 64 : 0;
                if (auto* ub = b->get<UnitB>()) {
                    const bool side[6] = {ub->m1, ub->m2, ub->m3, ub->m4, ub->m5, ub->m6};
                    for (int i = 0; i < 6; ++i) bits |= side[i] << i;
                }
                put(e, bits);
                (near ? home : travelling).push_back(std::move(e));
            }
        for (auto* list : {&home, &travelling}) {
            std::sort(list->begin(), list->end());
            put(shape, static_cast<int>(list->size()));
            for (auto& e : *list) shape += e;
        }
        for (GameObject* c : sc.findAllWithTag(board::kTagCombiner))
            if (auto* cb = c->get<Combiner>()) {
                put(shape, cb->usedCombiner ? 1 : 0);
                putPlace(shape, cb->unitAtempPos.x), putPlace(shape, cb->unitAtempPos.y);
                GameObject* held = sc.get(cb->tempUnitA);
                put(shape, held ? 1 : 0);
                if (held) putPlace(shape, held->position().x), putPlace(shape, held->position().y);
            }
        for (GameObject* c : sc.findAllWithTag(board::kTagCollector))
            if (auto* col = c->get<Collector>()) put(shape, std::min(col->accepted, 6));
        rests_.push_back(moving);
        auto [it, fresh] = drift_.emplace(shape, rests_.size() - 1);
        if (fresh) return false;
        const Vec2 v = origin - rests_[it->second][0];
        // Everything that moves, in every state of the period, must stay outside for every later
        // shift: beyond the region on one side and not heading back on that axis.
        for (std::size_t s = it->second; s < rests_.size(); ++s)
            for (Vec2 q : rests_[s]) {
                const bool away = (q.x < lo.x && v.x <= 0) || (q.x > hi.x && v.x >= 0) ||
                                  (q.y < lo.y && v.y <= 0) || (q.y > hi.y && v.y >= 0);
                if (!away) return false;
            }
        return true;
    }

    GameSession session_;
    LevelDescription level_;
    Vec2 lo_{1e9f, 1e9f}, hi_{-1e9f, -1e9f};
    std::map<std::string, std::size_t> drift_;
    std::vector<std::vector<Vec2>> rests_;
    double maxSeconds_;
    bool reuse_;
    bool built_ = false;
    std::unordered_set<std::string, KeyHash> seen_;
    std::string key_;
    std::vector<std::string> blocks_;
};

}  // namespace

std::unique_ptr<CandidateRunner> makeEngineRunner(const LevelDescription& level,
                                                  const std::filesystem::path& dataDir,
                                                  double maxGameSeconds, bool reuseBoard) {
    return std::make_unique<EngineRunner>(level, dataDir, maxGameSeconds, reuseBoard);
}

// ---------------------------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// Calls f(indices) for every set of n distinct placements, in the order of the largest index
// (sets made of the most promising placements first). `largest` is the unit of work.
template <class F>
bool forEachSet(int n, int largest, std::vector<int>& chosen, F&& f) {
    // chosen holds n indices, ascending; the last is `largest`.
    chosen.assign(static_cast<std::size_t>(n), 0);
    chosen[static_cast<std::size_t>(n - 1)] = largest;
    if (n == 1) return f(chosen);
    // Odometer over the first n-1 positions, strictly ascending below `largest`.
    const int m = n - 1;
    if (largest < m) return true;
    for (int i = 0; i < m; ++i) chosen[static_cast<std::size_t>(i)] = i;
    while (true) {
        if (!f(chosen)) return false;
        int i = m - 1;
        while (i >= 0 && chosen[static_cast<std::size_t>(i)] == largest - m + i) --i;
        if (i < 0) return true;
        ++chosen[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < m; ++j)
            chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j - 1)] + 1;
    }
}

}  // namespace

SolveResult solve(const LevelDescription& level, const SolveOptions& opt) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(opt.seconds));
    SolveResult result;
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    const int jobs = opt.jobs > 0
                         ? opt.jobs
                         : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const std::filesystem::path dataDir = opt.dataDir.empty() ? findDataDir() : opt.dataDir;
    auto factory = opt.runnerFactory ? opt.runnerFactory : [&](const LevelDescription& l) {
        return makeEngineRunner(l, dataDir, opt.candidateSeconds, opt.reuseBoard);
    };

    if (!patternsPossible(level)) {
        // No arrangement of any size can turn a block into a collector's pattern.
        result.exhaustiveUpTo = opt.maxModules;
        result.exhaustive = true;
        result.seconds = elapsed();
        return result;
    }

    const std::vector<Placement> all = placements(level);
    const int P = static_cast<int>(all.size());
    std::vector<std::optional<LevelCell>> combinerChoices{std::nullopt};
    if (level.Combiner && opt.maxCombiners > 0)
        for (LevelCell c : level.cells) combinerChoices.push_back(c);

    std::vector<std::unique_ptr<CandidateRunner>> runners;
    for (int t = 0; t < jobs; ++t) runners.push_back(factory(level));

    std::atomic<long long> candidates{0}, pruned{0}, undecided{0}, mismatches{0};
    const Screener guide(level);

    struct CountResult {
        bool found = false;
        bool decided = false;  // every arrangement of this count was looked at and decided
        bool outOfTime = false;
        std::string text;
        long long frames = 0;
        int score = 0;
    };

    // Searches one count of modules. In full, every set of placements; guided, only sets in
    // which each module looks at a cell that blocks can reach through the modules before it,
    // which finds the usual machines quickly but proves nothing.
    auto searchCount = [&](int n, bool guided, bool staticOnly = false) {
        CountResult cr;
        const auto& sched = schedules(n);
        std::atomic<int> nextUnit{guided ? 0 : n - 1};
        std::atomic<bool> found{false}, outOfTime{false};
        std::atomic<long long> undecidedHere{0};
        std::mutex mu;
        std::set<std::vector<int>> tried;

        auto worker = [&](int t) {
            const Screener screener(level);
            CandidateRunner& runner = *runners[static_cast<std::size_t>(t)];
            std::vector<int> chosen;
            Arrangement a;
            // Runs every schedule and combiner choice of one set; false stops the search.
            auto trySet = [&](const std::vector<int>& idx) {
                a.modules.clear();
                for (int i : idx) a.modules.push_back(all[static_cast<std::size_t>(i)]);
                for (std::size_t i = 0; i < a.modules.size(); ++i)
                    for (std::size_t j = i + 1; j < a.modules.size(); ++j)
                        if (a.modules[i].cell == a.modules[j].cell) return true;
                for (const auto& comb : combinerChoices) {
                    a.combiners.clear();
                    if (comb) {
                        bool clash = false;
                        for (auto& p : a.modules) clash = clash || p.cell == *comb;
                        if (clash) continue;
                        a.combiners.push_back(*comb);
                    }
                    a.order.assign(a.modules.size(), 1);
                    a.phase.assign(a.modules.size(), 1);
                    const Screen verdict = screener(a);
                    if (verdict == Screen::Unreachable) {
                        pruned += static_cast<long long>(sched.size());
                        continue;
                    }
                    // The quick pass tries machines that stand still first.
                    if (guided && staticOnly && verdict == Screen::Moves) continue;
                    for (const Schedule& s : sched) {
                        if (found) return false;
                        if (Clock::now() >= deadline) {
                            outOfTime = true;
                            return false;
                        }
                        a.order = s.order;
                        a.phase = s.phase;
                        const std::string text = solutionText(a);
                        const CandidateResult r = runner.run(text);
                        ++candidates;
                        if (r.verdict == Verdict::Timeout) ++undecided, ++undecidedHere;
                        if (r.verdict != Verdict::Complete) continue;
                        // The answer is what `run` says of it: a fresh board, play speed.
                        GameSession fresh(dataDir);
                        const RunOutcome o = runLevel(fresh, level, text, RunSpeed::Play, 600);
                        if (o.result != "complete" || o.skipped != 0) {
                            ++mismatches;
                            continue;
                        }
                        std::lock_guard<std::mutex> lock(mu);
                        if (!found) {
                            found = true;
                            cr.text = text;
                            cr.frames = o.frames;
                            cr.score = o.score.value_or(0);
                        }
                        return false;
                    }
                }
                return true;
            };
            // Guided: grow the set one module at a time, each one looking where blocks can be.
            std::function<bool(std::vector<int>&)> grow = [&](std::vector<int>& set) {
                if (static_cast<int>(set.size()) == n) {
                    std::vector<int> key = set;
                    std::sort(key.begin(), key.end());
                    {
                        std::lock_guard<std::mutex> lock(mu);
                        if (!tried.insert(key).second) return true;
                    }
                    return trySet(key);
                }
                std::vector<Placement> partial;
                for (int i : set) partial.push_back(all[static_cast<std::size_t>(i)]);
                for (int i = 0; i < P; ++i) {
                    if (found || outOfTime) return false;
                    if (std::find(set.begin(), set.end(), i) != set.end()) continue;
                    if (!guide.feeds(partial, all[static_cast<std::size_t>(i)])) continue;
                    set.push_back(i);
                    const bool go = grow(set);
                    set.pop_back();
                    if (!go) return false;
                }
                return true;
            };
            while (!found && !outOfTime) {
                const int unit = nextUnit++;
                if (unit >= P) return;
                if (guided) {
                    if (!guide.feeds({}, all[static_cast<std::size_t>(unit)])) continue;
                    std::vector<int> set{unit};
                    grow(set);
                } else {
                    forEachSet(n, unit, chosen, trySet);
                }
            }
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < jobs; ++t) threads.emplace_back(worker, t);
        worker(0);
        for (auto& th : threads) th.join();
        cr.found = found;
        cr.outOfTime = outOfTime;
        cr.decided = !guided && !found && !outOfTime && undecidedHere == 0;
        return cr;
    };

    auto take = [&](int n, const CountResult& cr) {
        result.found = true;
        result.solution = cr.text;
        result.modules = n;
        result.frames = cr.frames;
        result.score = cr.score;
    };
    // Small counts in full: they prove what they find.
    constexpr int kFullFirst = 2;
    int n = 1;
    bool fullStopped = false;
    for (; n <= std::min(kFullFirst, opt.maxModules) && !result.found; ++n) {
        const CountResult cr = searchCount(n, false);
        if (cr.found)
            take(n, cr);
        else if (cr.decided && result.exhaustiveUpTo == n - 1)
            result.exhaustiveUpTo = n;
        if (opt.onCount) opt.onCount(n, cr.decided, candidates);
        if (cr.outOfTime) {
            fullStopped = true;
            break;
        }
    }
    // Larger counts guided first, then in full while time lasts, to find fewer or prove it.
    if (!result.found && !fullStopped) {
        for (int g = n; g <= opt.maxModules && !result.found && Clock::now() < deadline; ++g) {
            for (bool still : {true, false}) {
                const CountResult cr = searchCount(g, true, still);
                if (cr.found) {
                    take(g, cr);
                    break;
                }
            }
        }
        const int last = result.found ? result.modules - 1 : opt.maxModules;
        for (int f = n; f <= last && Clock::now() < deadline; ++f) {
            const CountResult cr = searchCount(f, false);
            if (cr.found) {
                take(f, cr);
                break;
            }
            if (cr.decided && result.exhaustiveUpTo == f - 1) result.exhaustiveUpTo = f;
            if (opt.onCount) opt.onCount(f, cr.decided, candidates);
            if (cr.outOfTime) break;
        }
    }
    if (result.found) result.exhaustive = result.exhaustiveUpTo == result.modules - 1;
    if (!result.found) result.exhaustive = result.exhaustiveUpTo == opt.maxModules;
    result.candidates = candidates;
    result.pruned = pruned;
    result.undecided = undecided;
    result.mismatches = mismatches;
    result.seconds = elapsed();
    return result;
}

}  // namespace hm::solver
