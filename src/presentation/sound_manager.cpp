#include "presentation/sound_manager.hpp"

namespace hm {
namespace {
constexpr const char* kRequests[] = {
    "CalcPlay",         "CollectPlay",     "CollectorErrorPlay", "CombinePlay",
    "DeletePlay",       "DragPlay",        "DropPlay",           "ErrorPlay",
    "LevelButtonPlay",  "LevelSuccessPlay", "OptionsPlay",       "OrderChangePlay",
    "PartChangePlay",   "PlayButtonPlay",  "RotateButtonPlay",   "SelectPlay",
    "ServoFinishPlay",  "ServoMoverPlay",  "ServoPlay",          "ServoSpinPlay",
    "SpeedPlayButtonPlay", "StepPlayButtonPlay", "StopButtonPlay", "SwitchChangePlay",
    "TransitionPlay",   "pModePlay",       "tapPlay",            "tapStepPlay"};
}  // namespace

const MessageTable* SoundManager::messages() const {
    static const MessageTable table = [] {
        std::vector<MessageTable::Entry> entries;
        for (const char* r : kRequests) {
            const std::string name = r;
            entries.push_back({internName(name), [name](Behaviour& self, const Arg&) {
                                   ++static_cast<SoundManager&>(self).counts_[name];
                               }});
        }
        return MessageTable(nullptr, std::move(entries));
    }();
    return &table;
}

int SoundManager::count(const std::string& request) const {
    auto it = counts_.find(request);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace hm
