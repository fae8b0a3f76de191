#include "app/verify_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/commands.hpp"
#include "persistence/level_record.hpp"

namespace hm {

int verifyCommand(const VerifyOptions& options, const GlobalOptions& global) {
    std::vector<LevelDescription> levels;
    if (options.levels.empty()) {
        for (int n = 1; n <= kLevelCount; ++n)
            if (std::filesystem::exists(levelFilePath(findDataDir(global.dataDir), n)))
                levels.push_back(loadLevel({n, "", global.dataDir}).value());
    } else {
        for (int n : options.levels) levels.push_back(loadLevel({n, "", global.dataDir}).value());
    }
    bool allOk = true;
    std::printf("%-6s %-28s %-9s %-9s %-6s %s\n", "level", "solution", "expected", "result",
                "score", "");
    for (const auto& level : levels) {
        for (const auto& row : verifyLevel(level, global.dataDir)) {
            allOk = allOk && row.ok;
            const std::string score = row.outcome.score ? std::to_string(*row.outcome.score) : "-";
            std::printf("%-6d %-28.28s %-9s %-9s %-6s %s\n", row.level, row.name.c_str(),
                        row.expected.c_str(), row.outcome.result.c_str(), score.c_str(),
                        row.ok ? "ok" : "FAILED");
        }
    }
    return allOk ? kExitOk : kExitIncomplete;
}

Subcommand addVerifyCommand(CLI::App& app) {
    auto options = std::make_shared<VerifyOptions>();
    CLI::App* verify = app.add_subcommand("verify", "Run every level's reference solutions");
    verify->add_option("LEVEL", options->levels, "Levels to verify (default: every level file)");
    return {verify,
            [options](const GlobalOptions& global) { return verifyCommand(*options, global); }};
}

}  // namespace hm
