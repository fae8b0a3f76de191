#include "persistence/level_button.hpp"

#include <string>

#include "platform/message_table.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

void LevelButton::awake() {
    if (GameObject* o = scene().get(LvlCounter)) LevelCounter = o->get<TextLabel>();
    if (GameObject* o = scene().get(LvlScore)) LevelScore = o->get<TextLabel>();
}

const MessageTable* LevelButton::messages() const {
    static const MessageTable table = MessageTable::of<LevelButton>({
        {"OpenLevel", &LevelButton::OpenLevel},
        {"OpenSolvedLevel", &LevelButton::OpenSolvedLevel},
    });
    return &table;
}

void LevelButton::open(const char* scoreText, bool solved) {
    for (ObjectRef r : {LvlCounter, LvlScore})
        if (GameObject* o = scene().get(r)) o->setActive(true);
    if (TextLabel* t = LevelCounter.get()) t->text = std::to_string(Level);
    if (TextLabel* t = LevelScore.get()) t->text = scoreText;
    if (GameObject* o = scene().get(Locked)) o->setActive(false);
    if (GameObject* o = scene().get(UnLocked)) o->setActive(!solved);
    if (GameObject* o = scene().get(Solved)) o->setActive(solved);
    for (TriggerArea* a : gameObject().triggerAreas()) a->setEnabled(true);
}

void LevelButton::OpenLevel() {
    open("", false);
}

void LevelButton::OpenSolvedLevel(int score) {
    open(std::to_string(score).c_str(), true);
}

}  // namespace hm
