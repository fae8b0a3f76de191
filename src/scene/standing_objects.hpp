#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "platform/object_ref.hpp"
#include "scene/piece_templates.hpp"

namespace hm {

class Scene;
class SoundManager;
class Icons;
class LevelUnits;
class PlayMenu;
class DataManager;
class Logic;

// The objects every game world has besides the board, one builder each. Each instantiates its
// object (awake and all) and returns the behaviour that the game session keeps.

// Seven sound players (the last, the music's, looping) under the sound manager. The clips come
// from soundsDir over the synthesised ones, and only when the world has an audio device: a
// headless session has nothing to play them on and starts as fast as it did without sound.
SoundManager& buildSoundManager(Scene& scene, const std::filesystem::path& soundsDir = {});
// The module palette, told by the board builder which kinds the level offers.
Icons& buildIcons(Scene& scene);
// The budget counter with its caption.
LevelUnits& buildLevelUnits(Scene& scene);
// Three bar sets, for levels with one, two and three collectors, all hidden: the play panel
// shows the one that fits.
std::array<ObjectRef, 3> buildBarSets(Scene& scene);
PlayMenu& buildPlayMenu(Scene& scene, const std::array<ObjectRef, 3>& barSets);
// The data manager, with the integrity key of the data folder's settings and the module
// templates it restores arrangements with.
DataManager& buildDataManager(Scene& scene, const std::filesystem::path& dataDir,
                              std::shared_ptr<const PieceTemplates> pieces);
// The main camera with the run controller and its step, phase and mode labels.
Logic& buildMainCamera(Scene& scene);

}  // namespace hm
