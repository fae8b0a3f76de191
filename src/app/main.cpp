#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>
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

    // In the order --help lists them; a new subcommand is one more line here.
    const std::vector<Subcommand> subcommands = {
        addRunCommand(app),    addProgressCommand(app),  addVerifyCommand(app),
        addRenderCommand(app), addWatchCommand(app),     addDesignCommand(app),
        addCloudCommand(app),  addReplaySubcommand(app), addSolveCommand(app),
    };
    const Subcommand play = addPlayCommand(app);  // no subcommand: the game window

    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return e.get_exit_code() == 0 ? app.exit(e) : (app.exit(e), kExitBad);
    }

    try {
        for (const Subcommand& command : subcommands)
            if (command.parser->parsed()) return command.run(global);
        return play.run(global);
    } catch (const std::exception& e) {
        std::cerr << "hexmachina: " << e.what() << "\n";
        return kExitBad;
    }
}
