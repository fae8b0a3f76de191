#include "scene/menu_bands.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "editing/buttons.hpp"
#include "persistence/current_page.hpp"
#include "persistence/level_button.hpp"
#include "persistence/levels_menu.hpp"
#include "persistence/page_view.hpp"
#include "persistence/part_selector.hpp"
#include "platform/camera.hpp"
#include "platform/game_config.hpp"
#include "platform/physics.hpp"
#include "presentation/anim_end.hpp"
#include "presentation/cam.hpp"
#include "presentation/fade_in_out.hpp"
#include "presentation/level_select_scale.hpp"
#include "presentation/look.hpp"
#include "scene/band_kit.hpp"
#include "scene/band_windows.hpp"
#include "scene/cloud_windows.hpp"
#include "scene/game_session.hpp"
#include "scene/level_file.hpp"
#include "scene/options_window.hpp"
#include "scene/palette.hpp"
#include "tutorials/tutorial.hpp"

namespace hm {

using namespace band;

namespace {

// The level select's pages: as many as the grid the screen and the UI scale allow takes
// (LevelSelectScale lays them out; seven pages of twenty on a phone at 100%).
constexpr int kFaderOrder = 1000;

const Color kSolved{64, 128, 72, 255};
const Color kParGold{226, 176, 52, 255};
// Light enough to read on the solved green as on the open grey.
const Color kParText{196, 206, 222, 255};
const Color kTitle{235, 240, 250, 255};

void buildMainMenu(Scene& scene) {
    scene.instantiate(
        Template{
            "MainMenu",
            [](GameObject& o) {
                GameObject& logo = node(o, "logo", {0, 5.6f});
                for (int i = 0; i < 6; ++i) {
                    const float a = static_cast<float>(i) * 1.0472f;
                    GameObject& h = node(logo, "cell", {1.1f * std::cos(a), 1.1f * std::sin(a)});
                    sprite(h, "hexagon", i % 2 ? palette::kPushPull : palette::kRotator,
                           {1.0f, 1.0f}, kControlOrder);
                }
                GameObject& hub = node(logo, "hub");
                sprite(hub, "hexagon", kAccent, {1.0f, 1.0f}, kControlOrder);
                text(o, "title", {0, 3.3f}, 1.05f, "HEXMACHINA", kTitle);
                text(o, "subtitle", {0, 2.3f}, 0.36f, "build the machine, deliver the blocks",
                     kDim);
                GameObject& play = control(o, "playButton1", {0, 0}, {4.6f, 1.6f}, "roundedRect",
                                           Color{64, 92, 40, 255});
                icon(play, "triangle", kAccent, {0.6f, 0.6f}, {-1.1f, 0}, -90);
                text(play, "label", {0.35f, 0}, 0.6f, "PLAY", palette::kText);
                labelled(o, "mOptions", {0, -2.1f}, {4.6f, 1.1f}, "OPTIONS");
                labelled(o, "Leaderboard", {0, -3.5f}, {4.6f, 1.1f}, "LEADERBOARD");
                labelled(o, "MoreGames", {-1.2f, -4.9f}, {2.2f, 1.0f}, "MORE GAMES", kControl)
                    .getInChildren<TextLabel>()
                    ->height = 0.3f;
                labelled(o, "Like", {1.2f, -4.9f}, {2.2f, 1.0f}, "RATE US")
                    .getInChildren<TextLabel>()
                    ->height = 0.3f;
                // Grows with the UI scale about its middle, as far as the view holds the logo
                // and the lowest row (the subtitle is the widest line).
                o.add<UiScaled>().halfExtent = {3.8f, 7.3f};
            }},
        {6.0f, kMainMenuY, 0});
}

// What the level select shows of each level file: the count of solved levels that opens the
// level, its module budget and its par. A level whose file cannot be read stays locked.
struct LevelButtonFacts {
    int unlock = kLevelCount + 1;
    int LUnits = 0;
    int par = 0;  // 0: no par
};

std::vector<LevelButtonFacts> levelButtonFacts(const std::filesystem::path& dataDir) {
    std::vector<LevelButtonFacts> out(kLevelCount);
    for (int n = 1; n <= kLevelCount; ++n) {
        auto level = loadLevelFile(levelFilePath(dataDir, n));
        if (!level) continue;
        LevelButtonFacts& f = out[static_cast<std::size_t>(n - 1)];
        f.unlock = level->unlock;
        f.LUnits = level->LUnits;
        f.par = level->par ? level->par->modules : 0;
    }
    return out;
}

// A level's button, placed on its page by LevelSelectScale.
void levelButton(GameObject& pages, int level, const LevelButtonFacts& facts) {
    GameObject& b = node(pages, std::to_string(level));
    b.setLayer(board::kControlsLayer);
    b.setTag(kTagLevelButton);
    auto& area = b.add<TriggerArea>();
    area.setCircle(1.0f);
    area.setEnabled(false);
    auto& lb = b.add<LevelButton>();
    lb.Level = level;
    lb.LevelsToOpen = facts.unlock;
    lb.LUnits = facts.LUnits;
    lb.Par = facts.par;
    GameObject& locked = node(b, "Locked");
    sprite(locked, "hexagon", kControl.withAlpha(150), {2.1f, 2.1f}, kControlOrder);
    icon(locked, "padlock", kDim, {0.5f, 0.62f});
    GameObject& open = node(b, "UnLocked");
    sprite(open, "hexagon", kControl, {2.1f, 2.1f}, kControlOrder);
    GameObject& rim = node(open, "rim");
    sprite(rim, "hexagonFrame", kAccent, {2.1f, 2.1f}, kLitOrder);
    open.setActive(false);
    GameObject& solved = node(b, "Solved");
    sprite(solved, "hexagon", kSolved, {2.1f, 2.1f}, kControlOrder);
    GameObject& srim = node(solved, "rim");
    sprite(srim, "hexagonFrame", kAccent, {2.1f, 2.1f}, kLitOrder);
    icon(solved, "tick", kAccent, {0.34f, 0.26f}, {0, 0.62f});
    solved.setActive(false);
    GameObject& number = text(b, "LvlCounter", {0, 0.08f}, 0.62f, "", palette::kText);
    GameObject& score = text(b, "LvlScore", {0, -0.55f}, 0.34f, "", palette::kText);
    GameObject& par = text(b, "LvlPar", {0, -0.55f}, 0.26f, "", kParText);
    // The mark of a best that takes no more modules than par: a gold badge on the rim.
    GameObject& parMark = node(b, "ParMark", {0.72f, 0.5f});
    sprite(parMark, "hexagon", kParGold, {0.56f, 0.56f}, kIconOrder);
    for (auto* sr : icon(parMark, "tick", kTitle, {0.28f, 0.22f}).getAll<SpriteRenderer>())
        sr->order = kTextOrder;
    number.setActive(false);
    score.setActive(false);
    par.setActive(false);
    parMark.setActive(false);
    lb.Locked = locked.ref();
    lb.UnLocked = open.ref();
    lb.Solved = solved.ref();
    lb.LvlCounter = number.ref();
    lb.LvlScore = score.ref();
    lb.LvlPar = par.ref();
    lb.ParMark = parMark.ref();
}

// The level files are read once, the first time the level select screen is shown.
struct UnlockCounts {
    std::filesystem::path dataDir;
    std::vector<LevelButtonFacts> facts;
    const std::vector<LevelButtonFacts>& get() {
        if (facts.empty()) facts = levelButtonFacts(dataDir);
        return facts;
    }
};

TemplateRef levelsMenuTemplate(std::shared_ptr<UnlockCounts> unlockCache,
                               ComponentRef<Behaviour> gate) {
    return std::make_shared<Template>(Template{
        "LevelsMenu", [unlockCache, gate](GameObject& o) {
            const std::vector<LevelButtonFacts>& facts = unlockCache->get();
            o.setTag(kTagLevelsMenu);
            // Every part is placed, and scaled, by LevelSelectScale.
            GameObject& title = text(o, "title", {}, 0.8f, "LEVELS", kTitle);
            GameObject& caption = text(o, "caption", {}, 0.34f, "TOTAL SCORE", kDim, kTextOrder,
                                       TextLabel::Align::Right);
            GameObject& score =
                text(o, "Score", {}, 0.5f, "0", kAccent, kTextOrder, TextLabel::Align::Left);
            GameObject& view = node(o, "PagedView");
            view.setTag(kTagPageView);
            GameObject& pages = node(view, "Pages");
            for (int n = 1; n <= kLevelCount; ++n)
                levelButton(pages, n, facts[static_cast<std::size_t>(n - 1)]);
            auto& pv = view.add<PageView>();
            pv.content = pages.ref();
            pv.gate = gate;
            auto& layout = o.add<LevelSelectScale>();
            layout.levels = kLevelCount;
            layout.view = view.ref();
            layout.title = title.ref();
            layout.caption = caption.ref();
            layout.score = score.ref();
            // The page dots come first: a marker found by its name is the first page's.
            auto pageMarker = [&](Vec2 size) -> GameObject& {
                GameObject& m = control(o, "page", {}, size, "circle");
                m.add<PartSelector>();
                return m;
            };
            for (int p = 0; p < kLevelMaxDots; ++p) {
                GameObject& m = pageMarker({kPageDotSize, kPageDotSize});
                m.get<PartSelector>()->page = p;
                GameObject& lit = node(m, "lit");
                sprite(lit, "circle", kAccent, {0.42f, 0.42f}, kLitOrder);
                lit.setActive(false);
                layout.dots.push_back(m.ref());
            }
            GameObject& previous = pageMarker({kPageDotSize, kPageDotSize});
            icon(previous, "triangle", kAccent, {0.34f, 0.34f}, {-0.03f, 0}, 90);
            GameObject& next = pageMarker({kPageDotSize, kPageDotSize});
            icon(next, "triangle", kAccent, {0.34f, 0.34f}, {0.03f, 0}, -90);
            layout.previous = previous.ref();
            layout.next = next.ref();
            layout.count = text(o, "pageCount", {}, 0.42f, "", palette::kText).ref();
            GameObject& exit = labelled(o, "ExitToMainMenu", {}, {3.6f, 1.1f}, "MAIN MENU");
            GameObject& cloud = cloudDownloadButton(o, {}, {3.6f, 1.1f});
            layout.mainMenu = exit.ref();
            layout.cloud = cloud.ref();
            auto& menu = o.add<LevelsMenu>();
            menu.Score = score.ref();
            menu.CloudDownload = cloud.ref();
        }});
}

// The options windows: the volume scales, the cloud copy and, in the game, the way out of
// the level. There is no way to the main menu from inside a level: that view change keeps what
// the window band holds, so the level and this window would stay behind it.

// The press feedback of a level button: a ring that grows and fades, then removes itself.
TemplateRef levelClickTemplate() {
    static const auto controller = [] {
        auto ctl = std::make_shared<AnimController>();
        constexpr float kSeconds = 0.35f;
        ctl->states.push_back({"Burst",
                               kSeconds,
                               false,
                               {{0, {}, 1, 0.9f}, {kSeconds, {}, 1.6f, 0}},
                               {{kSeconds, "DestroyAnim"}}});
        return std::shared_ptr<const AnimController>(ctl);
    }();
    return std::make_shared<Template>(
        Template{"LevelClickAnim", [](GameObject& o) {
                     sprite(o, "ring", kAccent, {2.2f, 2.2f}, kClickOrder);
                     o.add<Animator>().controller = controller;
                     o.add<DeleteAnim>();
                 }});
}

void buildFader(Scene& scene, Cam& cam) {
    GameObject& fader = scene.instantiate(Template{"Fader", [](GameObject& o) {
                                                       auto& sr = o.add<SpriteRenderer>();
                                                       sr.sprite = "rect";
                                                       sr.color = Color{0, 0, 0, 255};
                                                       sr.size = {400, 400};
                                                       sr.layer = "UI";
                                                       sr.order = kFaderOrder;
                                                       sr.opacity = 0;
                                                       o.add<FadeInOut>();
                                                   }});
    fader.setActive(false);
    cam.Fader = fader.ref();
}

}  // namespace

void buildMenuBands(GameSession& session) {
    Scene& scene = session.scene();
    GameObject* camObject = scene.findWithTag(board::kTagMainCamera);
    Cam* cam = camObject ? camObject->get<Cam>() : nullptr;
    Buttons* buttons = camObject ? camObject->get<Buttons>() : nullptr;
    if (!cam || !buttons) return;
    GameObject& record = scene.instantiate(Template{"CurrentPage", [](GameObject& o) {
                                                        o.setTag(kTagCurrentPage);
                                                        o.add<CurrentPage>();
                                                    }});
    buttons->CurrentPage = record.ref();
    if (auto config = loadGameConfig(session.dataDir() / "settings.json")) {
        buttons->publisherName = config->publisherName;
        buttons->appId = config->appId;
    }
    buttons->LevelClickAnim = levelClickTemplate();
    buildMainMenu(scene);
    addMainMenuCloudButton(scene);
    addCloudWindows(*cam, session.world());
    buildFader(scene, *cam);
    auto unlock = std::make_shared<UnlockCounts>();
    unlock->dataDir = session.dataDir();
    cam->LevelsMenu =
        levelsMenuTemplate(unlock, ComponentRef<Behaviour>(static_cast<Behaviour*>(buttons)));
    cam->Options = std::make_shared<Template>(optionsWindowTemplate("Options"));
    cam->mOptions = std::make_shared<Template>(optionsWindowTemplate("mOptions"));
}

}  // namespace hm
