#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cloud_command.hpp"
#include "app/design_command.hpp"
#include "app/play_command.hpp"
#include "app/progress_command.hpp"
#include "app/render_command.hpp"
#include "app/replay_command.hpp"
#include "app/run_command.hpp"
#include "app/solve_command.hpp"
#include "app/subcommand.hpp"
#include "app/verify_command.hpp"
#include "app/watch_command.hpp"
#include "app/window_part.hpp"

namespace {

using AddSubcommand = hm::Subcommand (*)(CLI::App&);

// In the order --help lists them; a new subcommand is one more line here.
constexpr std::pair<const char*, AddSubcommand> kSubcommands[] = {
    {"run", hm::addRunCommand},       {"progress", hm::addProgressCommand},
    {"verify", hm::addVerifyCommand}, {"render", hm::addRenderCommand},
    {"watch", hm::addWatchCommand},   {"design", hm::addDesignCommand},
    {"cloud", hm::addCloudCommand},   {"replay", hm::addReplaySubcommand},
    {"solve", hm::addSolveCommand},
};

// Whether main() defines a subcommand's options. Defining every subcommand cost more than a
// headless run's own set-up, so a command line that names subcommands gets only those: CLI11
// matches a subcommand by its exact name, and one that is not named takes no part in the
// parse. Any word equal to a name counts (an option's value too), which defines too many,
// never too few. A command line that asks for help or names none gets them all, so that the
// help lists every subcommand and the game's own errors read as before.
bool defineAll(int argc, char** argv) {
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-h" || word.starts_with("--help")) return true;
        for (const auto& entry : kSubcommands) named = named || word == entry.first;
    }
    return !named;
}

bool named(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == name) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hm;
    CLI::App app{
        "Hexmachina: build a machine of modules that carries cargo across a hexagonal board."};
    app.fallthrough();  // global options may follow the subcommand
    app.set_version_flag("--version", std::string("hexmachina ") + HEXMACHINA_VERSION);
    GlobalOptions global;
    app.add_option("--data", global.dataDir, "Folder with the game's data (levels, settings)");
    app.add_option("--profile", global.profileDir, "Folder for the player's saved progress");
    addCloudOptions(app, global);

    const bool all = defineAll(argc, argv);
    std::vector<Subcommand> subcommands;
    for (const auto& [name, add] : kSubcommands)
        if (all || named(argc, argv, name)) subcommands.push_back(add(app));
    const Subcommand play = addPlayCommand(app);  // no subcommand: the game window

    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return e.get_exit_code() == 0 ? app.exit(e) : (app.exit(e), kExitBad);
    }

    try {
        const Subcommand* chosen = &play;
        for (const Subcommand& command : subcommands)
            if (command.parser->parsed()) {
                chosen = &command;
                break;
            }
        if (chosen->draws && chosen->draws())
            if (const std::optional<int> code = handOverToWindowProgram(argc, argv)) return *code;
        return chosen->run(global);
    } catch (const std::exception& e) {
        std::cerr << "hexmachina: " << e.what() << "\n";
        return kExitBad;
    }
}
