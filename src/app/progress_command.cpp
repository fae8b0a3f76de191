#include "app/progress_command.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "app/commands.hpp"
#include "persistence/level_record.hpp"
#include "persistence/progress.hpp"
#include "platform/game_config.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace hm {

int progressCommand(const ProgressOptions& options, const GlobalOptions& global) {
    // Looking only: a profile folder that cannot be written (or does not exist yet) still reads.
    auto store =
        SqliteSettingsStore::openProfile(global.profileDir, SqliteSettingsStore::Access::ReadOnly)
            .value();
    const auto data = findDataDir(global.dataDir);
    const IntegrityKey key = loadGameConfig(data / "settings.json").value().integrityKey();
    // A level without a file can only be shown solved, never opened by the unlock rule.
    std::vector<int> unlock(kLevelCount, std::numeric_limits<int>::max());
    for (int n = 1; n <= kLevelCount; ++n)
        if (std::filesystem::exists(levelFilePath(data, n)))
            unlock[n - 1] = loadLevel({n, "", global.dataDir}).value().unlock;
    const Progress p = evaluateProgress(*store, key, unlock);
    std::cout << progressReport(p, *store, options.json);
    return kExitOk;
}

Subcommand addProgressCommand(CLI::App& app) {
    auto options = std::make_shared<ProgressOptions>();
    CLI::App* progress = app.add_subcommand("progress", "Show the player's progress per level");
    progress->add_flag("--json", options->json, "Print one JSON object");
    return {progress,
            [options](const GlobalOptions& global) { return progressCommand(*options, global); },
            nullptr};
}

}  // namespace hm
