#pragma once

#include <optional>

namespace hm {

// Everything the game does with SDL (windows, off-screen pictures, GIFs, the sound card) is done
// by a second program beside this one, built from the same sources with SDL linked in. The
// headless commands thus start without SDL and the dozens of libraries it brings, and this
// program can carry its own C++ runtime: SDL's image loader pulls the shared C++ runtime in,
// and one process holding two runtimes that pass objects and exceptions to each other is not
// sound, whereas two processes are.
// The window program's file name, looked for only in this program's own folder.
inline constexpr const char* kWindowProgramFile = "hexmachina-window";

// Called by main() once the command line is parsed, for a command that draws, before it runs.
// In the headless program it replaces the process with the window program, run on the same
// arguments, and returns only when that cannot be done: the exit code 2, the reason on stderr.
// In the window program it returns nothing: the command runs here.
std::optional<int> handOverToWindowProgram(int argc, char** argv);

}  // namespace hm
