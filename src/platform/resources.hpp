#pragma once

#include <string>

#include "platform/expected.hpp"
#include "platform/scene.hpp"

namespace hm {

// Loads the templates that the game asks for by path, such as "Levels/Level-12".
class Resources {
  public:
    virtual ~Resources() = default;
    // The template, or a one-line reason naming the file, line and problem.
    virtual Expected<Template> loadLevel(const std::string& path) = 0;
};

}  // namespace hm
