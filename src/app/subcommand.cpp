/*
 * Builds the LEVEL help text from kLevelCount, keeping both in step.
 */
#include "app/subcommand.hpp"

#include "persistence/level_record.hpp"

namespace hm {

std::string levelNumberHelp() {
    return "Level number, 1 to " + std::to_string(kLevelCount);
}

}  // namespace hm
