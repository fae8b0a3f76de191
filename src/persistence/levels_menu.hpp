#pragma once

#include <array>
#include <vector>

#include "persistence/level_record.hpp"
#include "platform/behaviour.hpp"
#include "platform/component_ref.hpp"
#include "platform/object_ref.hpp"

namespace hm {

class TextLabel;

// The level select screen, rebuilt from the stored records each time it is shown: on its
// first frame it verifies every record, shows the total of the verified best scores, opens the
// buttons that the count of verified solved levels unlocks and shows the solved ones with their
// scores.
class LevelsMenu : public Behaviour {
  public:
    ObjectRef CloudDownload;
    ObjectRef Score;
    ComponentRef<TextLabel> ScoreText;
    int LevelMaxScore = 0;
    int SolvedLevelsCounter = 0;
    std::array<int, kLevelCount> LevelScoreArray{};
    std::vector<ObjectRef> go;
    int DownloadReady = 0;

    void awake() override;
    void start() override;
    const MessageTable* messages() const override;
    int quietFrames(float, int) const override { return kAlwaysQuiet; }

    void ShowCloudDownload();
};

}  // namespace hm
