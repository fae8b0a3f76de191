#pragma once

#include <string>

#include "platform/math.hpp"
#include "platform/object_ref.hpp"
#include "platform/world.hpp"

namespace hm {

class GameObject;

// Who raised the error state first, against what, where and when: what a player sees as the
// two highlighted pieces, kept in words for the command line and tests.
struct ErrorReport {
    bool raised = false;
    std::string reporter;  // object name of the party that raised it
    std::string reporterTag;
    std::string other;  // the other party, empty for a wrong pattern at a collector
    std::string otherTag;
    std::string reason;  // "collision", "blocked cell", "wrong pattern"
    Vec2 where{};
    long long frame = 0;
};

// The run's shared state: one value each for the whole game world.
struct RunState {
    bool complete = false;
    bool onMove = false;
    float speed = 5.0f;
    float pauseTime = 0.3f;
    float pauseTime2 = 0.2f;
    bool error = false;
    bool onTest = false;
    ErrorReport firstError;
};

inline RunState& runState(World& world) {
    return world.state<RunState>();
}

// Sets the error state on behalf of reporter and keeps the first report of a run.
void raiseError(World& world, GameObject& reporter, GameObject* other, const char* reason);

// The one form a contact failure takes: the error state, every module let go, the reporter's
// own highlight and the other party's, normal speed and the error sound.
void reportContact(World& world, GameObject& reporter, GameObject& other, ObjectRef ownHighlight,
                   const char* reason);

}  // namespace hm
