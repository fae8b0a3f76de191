// The program opens its window library (SDL and everything that draws) only for the commands
// that draw, and only from its own folder: a headless command runs without it, a drawing command
// without it fails with exit 2 and a reason, and a program started through a link elsewhere
// still finds the library beside the real file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Ran {
    int exitCode = -1;
    std::string err;
};

Ran runProgram(const fs::path& program, const std::string& args) {
    const std::string cmd = "'" + program.string() + "' --data '" HEXMACHINA_SOURCE_DATA_DIR "' " +
                            args + " 2>&1 >/dev/null";
    Ran r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.err.append(buf.data(), n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A folder beside the build's program (so that a hard link is possible), removed afterwards.
struct Beside {
    fs::path dir;
    Beside()
        : dir(fs::path(HEXMACHINA_BINARY).parent_path() /
              ("window_part_test_" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Beside() { fs::remove_all(dir); }
    // The program itself, alone in the folder.
    fs::path lonelyProgram() const {
        const fs::path p = dir / "hexmachina";
        std::error_code ec;
        fs::create_hard_link(HEXMACHINA_BINARY, p, ec);
        if (ec) fs::copy_file(HEXMACHINA_BINARY, p);
        return p;
    }
};

TEST(WindowPart, HeadlessCommandsNeverOpenItAndDrawingOnesSayWhyWithout) {
    struct Case {
        const char* name;
        const char* library;  // what lies beside the program under the library's name
    };
    for (const Case c : {Case{"no library", nullptr}, Case{"not a library", "not an ELF file"}}) {
        SCOPED_TRACE(c.name);
        const Beside beside;
        const fs::path program = beside.lonelyProgram();
        if (c.library) std::ofstream(beside.dir / "libhexmachina-window.so") << c.library;

        const Ran run = runProgram(program, "run 20");
        EXPECT_EQ(run.exitCode, 0) << run.err;

        const fs::path png = beside.dir / "board.png";
        const Ran render = runProgram(program, "render 20 --out '" + png.string() + "'");
        EXPECT_EQ(render.exitCode, 2);
        EXPECT_NE(render.err.find("cannot load the window library"), std::string::npos)
            << render.err;
        EXPECT_FALSE(fs::exists(png));

        const Ran watch = runProgram(program, "watch 20 --screenshot '" + png.string() + "'");
        EXPECT_EQ(watch.exitCode, 2);
        EXPECT_NE(watch.err.find("cannot load the window library"), std::string::npos) << watch.err;
    }
}

TEST(WindowPart, IsFoundBesideTheRealProgramWhenStartedThroughALink) {
    const Beside beside;
    const fs::path link = beside.dir / "hexmachina";
    fs::create_symlink(HEXMACHINA_BINARY, link);
    const fs::path png = beside.dir / "board.png";
    const Ran render = runProgram(link, "render 20 --out '" + png.string() + "'");
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
