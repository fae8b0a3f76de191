#pragma once

#include <string>

#include "platform/behaviour.hpp"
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
    int grid = 1536;
    int grid2 = 512;
    ObjectRef go;
    ObjectRef tap2;

    // Entries of the last OpenVersion that were malformed or found no free cell.
    int lastSkipped = 0;

    void awake() override;

    void Save(int openVersion);
    void OpenVersion();
    void DeleteAll();
    void CopyPaste();
    void ShowA();
    void ShowB();
    void ShowC();

    // The solution string of the arrangement now on the board.
    std::string boardSolutionString() const;

private:
    const TemplateRef* templateFor(const std::string& kind) const;
    std::string& slot(int version);
    void markUsed(GameObject& piece);
    void faces(bool a, bool b, bool c);
};

}  // namespace hm
