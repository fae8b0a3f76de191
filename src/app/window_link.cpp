// The headless program's side of the window program: starts it by a fixed path beside the real
// executable (never a name searched for on PATH, nor anything from the command line or the
// environment) on the same command line. The drawing functions the commands call are present so
// that the commands link; main() hands every drawing command over before it runs, so reaching
// one of them means a command draws without saying so in its Subcommand::draws.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/run_gif.hpp"
#include "app/viewer.hpp"
#include "app/window_part.hpp"
#include "platform/sdl/contact_sheet.hpp"
#include "platform/sdl/offscreen.hpp"

namespace hm {
namespace {

constexpr const char* kNotHere =
    "this program draws nothing itself: the command was not handed to the window program";

bool notHere(std::string* error) {
    if (error) *error = kNotHere;
    return false;
}

int notHereExit() {
    std::cerr << "hexmachina: " << kNotHere << "\n";
    return 2;
}

}  // namespace

std::optional<int> handOverToWindowProgram(int argc, char** argv) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "hexmachina: cannot start the window program: cannot find the program's own "
                     "folder: "
                  << ec.message() << "\n";
        return 2;
    }
    const std::string path = (exe.parent_path() / kWindowProgramFile).string();
    // This program under the window program's name (a link, a copy) would hand the command
    // over to itself again and again.
    struct stat self {
    }, target{};
    if (::stat("/proc/self/exe", &self) == 0 && ::stat(path.c_str(), &target) == 0 &&
        self.st_dev == target.st_dev && self.st_ino == target.st_ino) {
        std::cerr << "hexmachina: cannot start the window program " << path
                  << ": it is this program itself\n";
        return 2;
    }
    std::vector<char*> args(argv, argv + argc);
    args[0] = const_cast<char*>(path.c_str());
    args.push_back(nullptr);
    std::cout.flush();
    std::fflush(nullptr);
    ::execv(path.c_str(), args.data());
    const int why = errno;
    std::cerr << "hexmachina: cannot start the window program " << path << ": "
              << std::strerror(why) << "\n";
    return 2;
}

int watchLevel(const LevelDescription&, const std::string&, const std::string&,
               const ViewOptions&) {
    return notHereExit();
}

int playGame(const std::string&, SettingsStore*, std::optional<int>, const ViewOptions&,
             const SessionAttach&) {
    return notHereExit();
}

bool renderLevel(const LevelDescription&, const std::string&, const std::string&, double, int, int,
                 const std::string&, std::string* error, bool) {
    return notHere(error);
}

bool recordRunGif(const LevelDescription&, const std::string&, const std::string&,
                  const GifOptions&, const std::string&, GifStats*, std::string* error) {
    return notHere(error);
}

bool renderContactSheet(std::span<const SheetTile>, const SheetLayout&, const std::string&,
                        std::string* error) {
    return notHere(error);
}

bool renderToPng(const Scene&, const Camera&, int, int, const std::string&, std::string* error,
                 Color) {
    return notHere(error);
}

}  // namespace hm
