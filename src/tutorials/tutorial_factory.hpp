#pragma once

#include <string_view>

namespace hm {

class GameObject;
class Tutorial;

// Adds the script class the level names (`tutorial` of its file) to the tutorial object; null
// when no script of that name is built.
Tutorial* addTutorialScript(GameObject& object, std::string_view name);
bool hasTutorialScript(std::string_view name);

}  // namespace hm
