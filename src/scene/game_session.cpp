/*
 * Builds one playable world and opens levels in it. The constructor joins the world to its
 * settings, audio and level resources, builds the standing objects once, and they stay while
 * boards come and go. Opening a level removes the former board, prepares the band, has the data
 * manager load the level and then looks the new root up by tag. The results are kept in levelRoot_
 * and levelOpened_, which the accessors read. Frames run through host_, and steps are also taken
 * inside the opening calls, so opening a level can advance the game.
 */
#include "scene/game_session.hpp"

#include "board/board_names.hpp"
#include "goals/level_units.hpp"
#include "modules/logic.hpp"
#include "persistence/data_manager.hpp"
#include "platform/game_config.hpp"
#include "presentation/cam.hpp"
#include "presentation/look.hpp"
#include "presentation/look_switch.hpp"
#include "presentation/sound_manager.hpp"
#include "scene/game_band.hpp"
#include "scene/level_resources.hpp"
#include "scene/menu_bands.hpp"
#include "scene/standing_objects.hpp"
#include "tutorials/tutorial.hpp"

namespace hm {
namespace {

constexpr float kBoardCentreY = 10.6f;

}  // namespace

// Members are initialised in the order the class declares them: the headless host needs world_,
// and resources_ needs dataDir_ and pieces_, so moving those declarations would hand over unbuilt
// members.
GameSession::GameSession(std::filesystem::path dataDir, SettingsStore* store, AudioDevice* audio)
    : dataDir_(dataDir.empty() ? findDataDir() : std::move(dataDir)),
      world_(std::make_unique<World>()),
      headless_(std::make_unique<HeadlessHost>(*world_)),
      host_(headless_.get()),
      pieces_(PieceTemplates::make()),
      resources_(std::make_unique<LevelResources>(dataDir_, pieces_)) {
    // Attached before any object is built, so that the builders below already find them in the
    // world.
    world_->setSettings(store);
    world_->setAudio(audio);
    world_->setResources(resources_.get());
    PhysicsWorld& physics = world_->physics();
    // Only bodies meet: cells, side markers, palette icons and buttons are found by queries but
    // raise no contacts, which keeps overlap tracking to the pieces that can collide.
    for (int quiet : {board::kPaletteLayer, board::kGridCellLayer, board::kUsedGridLayer,
                      board::kControlsLayer, board::kMarkerLayer})
        for (int other = 0; other < 32; ++other) physics.setLayerCollision(quiet, other, false);
    world_->camera().position = {6.0f, kBoardCentreY, -10.0f};
    world_->camera().halfHeight = 10.0f;
    buildStandingObjects();
    buildGameBand(*this);
    buildMenuBands(*this);
}

void GameSession::showMainMenu() {
    world_->camera().position = {6.0f, kMainMenuY, -10.0f};
}

// Defined here, where LevelResources is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
GameSession::~GameSession() = default;

bool GameSession::step() {
    fitBandView(*world_);
    // Set anew each frame, because useHost may have switched hosts since the last one: poses may
    // lag only with fast-forward on and the headless host stepping.
    scene().setVisualsMayLag(fastForward_ && host_ == headless_.get());
    return host_->step();
}

void GameSession::buildStandingObjects() {
    Scene& sc = scene();
    // Before everything: it keeps presses on its bars from all that reads input after it.
    buildBandFrame(sc);
    // Then the look, so that every piece built after it takes the player's look.
    sc.instantiate(Template{"Look", [](GameObject& o) { o.add<LookSwitch>(); }}, {});
    sound_ = &buildSoundManager(sc, dataDir_ / "sounds");
    buildIcons(sc);
    units_ = &buildLevelUnits(sc);
    buildPlayMenu(sc, buildBarSets(sc));
    data_ = &buildDataManager(sc, dataDir_, pieces_);
    logic_ = &buildMainCamera(sc);
}

const LevelDescription* GameSession::level() const {
    return levelOpened_ ? resources_->lastLoaded() : nullptr;
}

GameObject* GameSession::levelRoot() const {
    return world_->scene().get(levelRoot_);
}

void GameSession::removeBoard() {
    GameObject* old = levelRoot();
    if (!old) return;
    data_->DeleteAll();
    for (auto* b : scene().findAllWithTag(board::kTagUnitB)) scene().destroy(*b);
    for (auto* b : scene().findAllWithTag(board::kTagUnitA)) scene().destroy(*b);
    // Without the level tag, the search in openLevel cannot take the outgoing root for the new
    // one.
    old->setTag(board::kTagTrash);
    scene().destroy(*old);
    step();  // the old board goes before the new one is looked up by position
}

Expected<GameObject*> GameSession::openLevel(int level) {
    removeBoard();
    prepareGameBand(*world_, level);
    data_->LoadLevel(level);
    // A failed load leaves here with the former board already removed, and levelRoot_ and
    // levelOpened_ not updated.
    if (!data_->loadError.empty()) return Failure{data_->loadError};
    GameObject* root = scene().findWithTag(board::kTagLevel);
    levelRoot_ = root ? root->ref() : ObjectRef{};
    levelOpened_ = true;
    return root;
}

Expected<GameObject*> GameSession::openLevelWithTutorial(int level) {
    Expected<GameObject*> root = openLevel(level);
    if (!root) return root;
    step();
    if (GameObject* tutorial = scene().findWithTag(kTagTutorial))
        scene().send(*tutorial, "StartTutorial");
    return root;
}

void GameSession::provideLevel(const LevelDescription& level) {
    resources_->override(level);
}

void GameSession::openLevel(const LevelDescription& level, const std::string& arrangement) {
    provideLevel(level);
    openLevel(level.level).value();
    // The pieces from the level's own record go first, so that the arrangement is not laid over
    // them. The strings and the version number must be in place before OpenVersion is called.
    data_->DeleteAll();
    data_->strA = arrangement;
    data_->strToLoad = arrangement;
    data_->currentVersion = 1;
    data_->OpenVersion();
}

void GameSession::send(const char* message) {
    scene().send(logic_->gameObject(), message);
}

}  // namespace hm
