/*
 * Turns the pieces on the board into text and back, keeping three texts as versions and a fourth
 * as a copy buffer. boardSolutionString reads the board, and OpenVersion rebuilds it from
 * strToLoad. Save and CopyPaste therefore clear the board with DeleteAll and fill strToLoad before
 * they call OpenVersion. Text needed from the current board has to be taken before that clearing.
 */
#include "persistence/data_manager.hpp"

#include "board/board_names.hpp"
#include "board/cell_state.hpp"
#include "board/looks.hpp"
#include "cargo/combiner.hpp"
#include "modules/flag.hpp"
#include "modules/module.hpp"
#include "persistence/solution_string.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/repeat_summary.hpp"
#include "platform/world.hpp"

namespace hm {

const MessageTable* DataManager::messages() const {
    static const MessageTable table = MessageTable::of<DataManager>({
        {"Save", &DataManager::Save},
        {"OpenVersion", &DataManager::OpenVersion},
        {"DeleteAll", &DataManager::DeleteAll},
        {"CopyPaste", &DataManager::CopyPaste},
        {"ShowA", &DataManager::ShowA},
        {"ShowB", &DataManager::ShowB},
        {"ShowC", &DataManager::ShowC},
        {"LoadLevel", &DataManager::LoadLevel},
        {"SaveLevel", &DataManager::SaveLevel},
        {"CloudUpload", &DataManager::CloudUpload},
        {"CloudDownload", &DataManager::CloudDownload},
        {"LogIn", &DataManager::LogIn},
        {"SendScore", &DataManager::SendScore},
        {"ShowLeaderboard", &DataManager::ShowLeaderboard},
        {"SignOut", &DataManager::SignOut},
    });
    return &table;
}

// Returns null for a kind not listed, and the template reference it points to may itself be empty,
// so the caller tests both.
const TemplateRef* DataManager::templateFor(const std::string& kind) const {
    if (kind == "PushPull") return &PushPull;
    if (kind == "Mover") return &Mover;
    if (kind == "Switcher") return &Switcher;
    if (kind == "Rotator") return &Rotator;
    if (kind == "Spinner") return &Spinner;
    if (kind == "Combiner") return &Combiner;
    return nullptr;
}

// Any number other than 2 or 3 selects strA. The result is a reference, so Save can write through
// it.
std::string& DataManager::slot(int version) {
    return version == 2 ? strB : version == 3 ? strC : strA;
}

std::string DataManager::boardSolutionString() const {
    std::string text;
    bool first = true;
    for (auto* u : scene().findAllWithTag(board::kTagUnit)) {
        if (!first) text += "*";
        first = false;
        if (!isModuleKind(u->name())) continue;
        auto* m = u->get<Module>();
        auto* flag = u->get<Flag>();
        if (!m) continue;
        SolutionEntry e;
        e.kind = u->name();
        e.rotation = m->currentRotation;
        e.order = m->currentCounter;
        e.switchText = m->currentSwitch ? "True" : "False";
        // When the piece has a Flag, its mode is stored in place of the module's own.
        e.phaseMode = flag ? flag->pMode : m->pMode;
        e.x = m->currentPos.x;
        e.y = m->currentPos.y;
        text += formatModuleEntry(e);
    }
    for (auto* c : scene().findAllWithTag(board::kTagCombiner)) {
        if (!text.empty()) text += "*";
        // Stored by its snapshot, the cell it was last put down on, as the modules are.
        const auto* combiner = c->get<hm::Combiner>();
        const Vec2 cell = combiner ? combiner->currentPos : c->position().xy();
        text += formatCombinerEntry(cell.x, cell.y);
    }
    return text;
}

void DataManager::markUsed(GameObject& piece) {
    markCellUsed(world(), piece.position().xy(), grid);
}

void DataManager::OpenVersion() {
    // Reset before the early return, so an empty text does not leave the previous load's count
    // standing.
    lastSkipped = 0;
    if (strToLoad.empty()) return;
    ParsedSolution parsed = parseSolutionString(strToLoad);
    // Parse failures and entries that cannot be placed share one count: 2 unreadable entries and 1
    // without a free cell give 3.
    lastSkipped = parsed.skipped;
    for (const auto& p : parsed.problems) debugLog("solution: skipped " + p);
    RepeatSummary repeats;
    for (const SolutionEntry& e : parsed.entries) {
        const TemplateRef* t = templateFor(e.kind);
        // Checked entry by entry rather than up front, because markUsed below changes cells while
        // the list is still being placed.
        const bool freeCell = cellUnder(world(), {e.x, e.y}, grid2) != nullptr;
        if (!freeCell || !t || !*t) {
            ++lastSkipped;
            const char* why = !freeCell ? "no free cell there" : "this kind is not available";
            if (repeats.show(why))
                debugLog("solution: skipped " + e.kind + " at (" + formatStoredFloat(e.x) + ", " +
                         formatStoredFloat(e.y) + "): " + why);
            continue;
        }
        GameObject& piece =
            scene().instantiate(**t, {e.x, e.y, 0}, e.isCombiner() ? 0.0f : e.rotation);
        // The name has to be the kind: boardSolutionString recognises modules by it and writes it
        // out as the entry's kind.
        piece.setName(e.kind);
        go = piece.ref();
        if (!e.isCombiner()) {
            scene().send(piece, "Load");
            auto* m = piece.get<Module>();
            // A Switcher keeps the push value it already has, as does any module whose stored text
            // is neither "True" nor "False".
            if (m && e.kind != "Switcher") {
                if (e.switchText == "True") m->push = true;
                if (e.switchText == "False") m->push = false;
            }
            if (m) m->pMode = e.phaseMode;
            if (auto* flag = piece.get<Flag>()) flag->counter = e.order;
            scene().send(piece, "SetCounter", e.order);
            // Setting pMode alone changes no picture; a PhaseBadge relabels itself only on this
            // message, for example to "I" for mode 2.
            scene().send(piece, "PM", e.phaseMode);
        }
        // Comes after push is set, because Rotator's handler for this message reads push to flip
        // its picture.
        scene().send(piece, "GetCurrent");
        markUsed(piece);
    }
    for (const auto& h : repeats.hidden())
        debugLog("solution: skipped " + std::to_string(h.count) + " more entries: " + h.kind);
    if (GameObject* units = scene().findWithTag(board::kTagLevelUnits))
        scene().send(*units, "Check");
}

void DataManager::DeleteAll() {
    auto units = scene().findAllWithTag(board::kTagUnit);
    auto combiners = scene().findAllWithTag(board::kTagCombiner);
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "ActivatePlayMenu");
    units.insert(units.end(), combiners.begin(), combiners.end());
    for (auto* piece : units) {
        scene().send(*piece, "HideOrder");
        // Save and CopyPaste open a text right after this, and its pieces need the cells given
        // back here.
        if (GameObject* cell = markCellFree(world(), piece->position().xy(), grid))
            tap2 = cell->ref();
        // Retagged before it is destroyed, so a search by the unit or combiner tag no longer finds
        // the piece, whenever the destruction takes effect.
        piece->setTag(board::kTagTrash);
        scene().destroy(*piece);
    }
    if (GameObject* counter = scene().findWithTag(board::kTagLevelUnits))
        scene().send(*counter, "Check");
}

void DataManager::Save(int openVersion) {
    // Stored before DeleteAll removes the pieces it is read from. Reopening the current version
    // thus rebuilds what was just stored.
    slot(currentVersion) = boardSolutionString();
    // With 4 the board is only stored and stays as it is.
    if (openVersion == 4) return;
    if (openVersion < 1 || openVersion > 3) return;
    DeleteAll();
    strToLoad = slot(openVersion);
    if (openVersion == 1) ShowA();
    if (openVersion == 2) ShowB();
    if (openVersion == 3) ShowC();
    // Changed only after the old slot is written: with version 1 current, Save(3) fills strA and
    // opens strC, and the next Save writes strC.
    currentVersion = openVersion;
    OpenVersion();
}

void DataManager::CopyPaste() {
    // The buffer itself tells copy from paste: empty means copy, filled means paste. Copying an
    // empty board leaves it empty and the buttons unchanged, so the next call tries to copy again.
    if (copyBuffer.empty()) {
        copyBuffer = boardSolutionString();
        if (!copyBuffer.empty()) {
            setShown(world(), CopyButton, false);
            setShown(world(), PasteButton, true);
        }
        return;
    }
    if (GameObject* cam = scene().findWithTag(board::kTagMainCamera))
        scene().send(*cam, "ActivatePlayMenu");
    DeleteAll();
    strToLoad = copyBuffer;
    // Cleared only after strToLoad has taken the text. One copy therefore pastes once, and the
    // following call copies anew.
    copyBuffer.clear();
    setShown(world(), CopyButton, true);
    setShown(world(), PasteButton, false);
    OpenVersion();
}

// Each version has a gray and a green face shown in opposition, so every call sets all six and no
// earlier highlight remains.
void DataManager::faces(bool a, bool b, bool c) {
    setShown(world(), OpenAGray, !a);
    setShown(world(), OpenAGreen, a);
    setShown(world(), OpenBGray, !b);
    setShown(world(), OpenBGreen, b);
    setShown(world(), OpenCGray, !c);
    setShown(world(), OpenCGreen, c);
}

void DataManager::ShowA() {
    faces(true, false, false);
}
void DataManager::ShowB() {
    faces(false, true, false);
}
void DataManager::ShowC() {
    faces(false, false, true);
}

}  // namespace hm
