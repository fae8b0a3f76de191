#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/board_names.hpp"
#include "persistence/level_record.hpp"
#include "platform/behaviour.hpp"
#include "platform/game_config.hpp"
#include "platform/object_ref.hpp"
#include "platform/scene.hpp"

namespace hm {

// The game's one data-keeping object: the three versions of the level on the board, copy and
// paste, clearing the board, and rebuilding an arrangement from its solution string.
class DataManager : public Behaviour {
  public:
    std::string strA, strB, strC;
    std::string strToLoad;
    int currentVersion = 1;
    std::string copyBuffer;
    TemplateRef PushPull, Mover, Switcher, Rotator, Spinner, Combiner;
    ObjectRef OpenAGray, OpenAGreen, OpenBGray, OpenBGreen, OpenCGray, OpenCGreen;
    ObjectRef CopyButton, PasteButton;
    int grid = board::kGridMask;
    int grid2 = board::kFreeCellMask;
    ObjectRef go;
    ObjectRef tap2;

    // Level records (one value each for the whole game world: see progressState()).
    int maxPts = 99, ptsA = 99, ptsB = 99, ptsC = 99;
    int TotalLevels = kLevelCount;
    IntegrityKey integrityKey;

    // Entries of the last OpenVersion that were malformed or found no free cell.
    int lastSkipped = 0;
    // Why the last LoadLevel built no board, "" when it did.
    std::string loadError;

    // Sign-in and the leaderboard.
    std::string m_curLeaderboardGID = "leaderboard";
    int m_maxScoreResults = 20;
    std::shared_ptr<class Leaderboard> m_curLeaderboard;

    const MessageTable* messages() const override;
    // First start: every level gets its record and cloud arrival flag, then the store is saved;
    // then the cloud store is initialised and the player signed in.
    void start() override;
    // Writes copies parked by this frame's cloud events to the device, once per frame.
    void update() override;
    int quietFrames(float, int) const override { return parkedUnsaved_ ? 0 : kAlwaysQuiet; }
    // Subscribes to the cloud store's events, and unsubscribes.
    void onEnable() override;
    void onDisable() override;

    void LoadLevel(int level);
    void SaveLevel(int pts);

    void Save(int openVersion);
    void OpenVersion();
    void DeleteAll();
    void CopyPaste();
    void ShowA();
    void ShowB();
    void ShowC();

    // Cloud sync: received copies are parked until the player downloads them.
    void OnKeyValueStoreInitialised(bool success);
    void OnKeyValueStoreChanged(int reason, const std::vector<std::string>* keys);
    void CloudUpload();
    void CloudDownload();

    // Sign-in and the leaderboard.
    void LogIn();
    bool IsAvailable() const;
    bool IsAuthenticated() const;
    void AuthenticateUser();
    std::shared_ptr<class Leaderboard> CreateLeaderboardWithGlobalID(const std::string& id);
    void ReportScoreWithGlobalID(const std::string& id);
    void ShowLeaderboardUIWithGlobalID(const std::string& id);
    void SignOut();
    void SendScore();
    void ShowLeaderboard();

    // The solution string of the arrangement now on the board.
    std::string boardSolutionString() const;

    // The level on the board and the highest total reported, kept per game world.
    static int& currentLevel(World& world);
    static int& lastScore(World& world);

  private:
    const TemplateRef* templateFor(const std::string& kind) const;
    std::string& slot(int version);
    void markUsed(GameObject& piece);
    void faces(bool a, bool b, bool c);

    // The store may be attached after the object is enabled; the first frame subscribes then.
    void subscribeToCloud();
    int cloudSubscription_ = 0;
    bool parkedUnsaved_ = false;
    class CloudStore* subscribedTo_ = nullptr;
};

}  // namespace hm
