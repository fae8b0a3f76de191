#pragma once

#include "platform/math.hpp"

namespace hm {

class Cam;
class GameObject;
class Scene;
class World;

// The cloud's windows in the windows band: the download panel the camera opens for the
// "CloudDownload" view, and the look of the leaderboard window the game services open.
void addCloudWindows(Cam& cam, World& world);

// The button that opens the download panel, hidden until a received copy waits.
GameObject& cloudDownloadButton(GameObject& parent, Vec2 at, Vec2 size);

// The main menu's download button, shown while a copy waits; the main menu takes the tag the
// data manager tells of arriving copies by.
void addMainMenuCloudButton(Scene& scene);

}  // namespace hm
