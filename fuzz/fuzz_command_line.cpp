// The command line is typed by people and by scripts: any arguments must parse or be refused
// with a usage error, never crash or throw anything else, and a number an option check accepts
// must really be finite and inside its bounds. The commands themselves are not run: this is
// about option values, not the files they name.
//
// Input: the arguments after the program name, separated by NUL bytes.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/design_command.hpp"
#include "app/option_checks.hpp"
#include "app/play_command.hpp"
#include "app/progress_command.hpp"
#include "app/render_command.hpp"
#include "app/replay_command.hpp"
#include "app/run_command.hpp"
#include "app/subcommand.hpp"
#include "app/verify_command.hpp"
#include "app/watch_command.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// What the checks promise, tested on the text itself.
void checkValidators(std::string text) {
    static CLI::Validator seconds = hm::numberBetween(0, hm::kMaxGameSeconds, false);
    static CLI::Validator level = hm::wholeNumberBetween(1, 121);
    std::string copy = text;
    if (seconds(copy).empty()) {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        check(end == text.c_str() + text.size() && std::isfinite(v) && v > 0 &&
              v <= hm::kMaxGameSeconds);
    }
    copy = text;
    if (level(copy).empty()) {
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        check(end == text.c_str() + text.size() && v >= 1 && v <= 121);
    }
    copy = text;
    const std::string refusal = seconds(copy);
    check(refusal.size() < 200);  // a refused value is quoted short
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"hexmachina"};
    std::string current;
    for (std::size_t i = 0; i < size && args.size() < 40; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (args.size() < 40) args.push_back(current);
    for (std::size_t i = 1; i < args.size(); ++i) checkValidators(args[i]);

    CLI::App app{"fuzz"};
    app.fallthrough();
    hm::GlobalOptions global;
    app.add_option("--data", global.dataDir, "");
    app.add_option("--profile", global.profileDir, "");
    const std::vector<hm::Subcommand> subcommands = {
        hm::addRunCommand(app),       hm::addProgressCommand(app), hm::addVerifyCommand(app),
        hm::addRenderCommand(app),    hm::addWatchCommand(app),    hm::addDesignCommand(app),
        hm::addReplaySubcommand(app),
    };
    // Kept alive: each subcommand's options live as long as its Subcommand.
    const hm::Subcommand play = hm::addPlayCommand(app);
    app.require_subcommand(0, 1);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    } catch (const CLI::Error&) {
    }
    (void)subcommands;
    (void)play;
    return 0;
}
