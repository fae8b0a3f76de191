/*
 * Resets the board by messages to tagged objects, destroying the old blocks before the generators
 * get theirs.
 */
#include "tutorials/tutorial_reset.hpp"

#include "board/board_names.hpp"
#include "platform/scene.hpp"

namespace hm {

void tutorialReset(Scene& scene) {
    // With no main camera, only the stop is skipped.
    if (GameObject* camera = scene.findWithTag(board::kTagMainCamera))
        scene.send(*camera, "TutorialStop");
    scene.sendToTag(board::kTagUnit, "SetCurrent");
    for (GameObject* block : scene.findAllWithTag(board::kTagUnitB)) scene.destroy(*block);
    scene.sendToTag(board::kTagGenerator, "Init");
}

}  // namespace hm
