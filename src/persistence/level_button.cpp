#include "persistence/level_button.hpp"

#include <string>

#include "persistence/solution_string.hpp"
#include "platform/message_table.hpp"
#include "platform/physics.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace hm {

namespace {
// The score and "par N" share the line under the level number, meeting at its middle.
constexpr float kParGap = 0.1f;
}  // namespace

std::optional<int> bestSolutionModules(const LevelRecord& record, int LUnits) {
    if (record.best >= 1 && record.best < LUnits) return LUnits - record.best;
    if (record.best != 0) return std::nullopt;
    std::optional<int> fewest;
    for (std::size_t i = 0; i < record.versions.size(); ++i) {
        if (record.scores[i] != 0 || record.versions[i] == kEmptyVersion) continue;
        const ParsedSolution parsed = parseSolutionString(record.versions[i]);
        // A version that could not be read whole says nothing sure about its count.
        if (parsed.tooLarge || parsed.skipped > 0) continue;
        int modules = 0;
        for (const SolutionEntry& e : parsed.entries) modules += e.isCombiner() ? 0 : 1;
        // A score of 0 means the whole budget or more was placed.
        if (modules < LUnits) continue;
        if (!fewest || modules < *fewest) fewest = modules;
    }
    return fewest;
}

void LevelButton::awake() {
    if (GameObject* o = scene().get(LvlCounter)) LevelCounter = o->get<TextLabel>();
    if (GameObject* o = scene().get(LvlScore)) LevelScore = o->get<TextLabel>();
    if (GameObject* o = scene().get(LvlPar)) LevelPar = o->get<TextLabel>();
}

const MessageTable* LevelButton::messages() const {
    static const MessageTable table = MessageTable::of<LevelButton>({
        {"OpenLevel", &LevelButton::OpenLevel},
        {"OpenSolvedLevel", &LevelButton::OpenSolvedLevel},
        {"ShowBestModules", &LevelButton::ShowBestModules},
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
    if (GameObject* o = scene().get(ParMark)) o->setActive(false);
    const bool withScore = *scoreText != '\0';
    if (GameObject* o = scene().get(LvlPar)) {
        o->setActive(Par > 0);
        if (TextLabel* t = LevelPar.get()) {
            t->text = Par > 0 ? "par " + std::to_string(Par) : "";
            // Alone on an unsolved button the par stands in the middle; beside a score it
            // takes the right half of the line and the score the left.
            t->align = withScore ? TextLabel::Align::Left : TextLabel::Align::Center;
            const Vec3 at = o->localPosition();
            o->setLocalPosition({withScore ? kParGap * 0.5f : 0.0f, at.y, at.z});
        }
    }
    if (GameObject* o = scene().get(LvlScore); o && Par > 0) {
        if (TextLabel* t = LevelScore.get()) t->align = TextLabel::Align::Right;
        const Vec3 at = o->localPosition();
        o->setLocalPosition({-kParGap * 0.5f, at.y, at.z});
    }
    for (TriggerArea* a : gameObject().triggerAreas()) a->setEnabled(true);
}

void LevelButton::OpenLevel() {
    open("", false);
}

void LevelButton::OpenSolvedLevel(int score) {
    open(std::to_string(score).c_str(), true);
}

void LevelButton::ShowBestModules(int modules) {
    if (GameObject* o = scene().get(ParMark))
        o->setActive(Par > 0 && modules > 0 && modules <= Par);
}

}  // namespace hm
