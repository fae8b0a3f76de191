#pragma once

#include <optional>
#include <string>

#include "platform/scene.hpp"

namespace hm {

// Loads the templates that the game asks for by path, such as "Levels/Level-12".
class Resources {
public:
    virtual ~Resources() = default;
    // The template, or nullopt with a one-line reason naming the file, line and problem.
    virtual std::optional<Template> loadLevel(const std::string& path, std::string* error) = 0;
};

}  // namespace hm
