// The program hands the commands that draw to its window program (SDL and everything that draws)
// and only to the one in its own folder: a headless command runs without it, a drawing command
// without it (or with something else under its name) fails with exit 2 and a reason, and a
// program started through a link elsewhere still finds the window program beside the real file.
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
        const char* content;  // what lies beside the program under the window program's name
        bool executable;
    };
    for (const Case c :
         {Case{"no window program", nullptr, false}, Case{"not executable", "not a program", false},
          Case{"not a program", "not an ELF file", true}}) {
        SCOPED_TRACE(c.name);
        const Beside beside;
        const fs::path program = beside.lonelyProgram();
        if (c.content) {
            const fs::path window = beside.dir / "hexmachina-window";
            std::ofstream(window) << c.content;
            fs::permissions(window, c.executable ? fs::perms::owner_all : fs::perms::owner_read);
        }

        const Ran run = runProgram(program, "run 20");
        EXPECT_EQ(run.exitCode, 0) << run.err;

        const fs::path png = beside.dir / "board.png";
        const Ran render = runProgram(program, "render 20 --out '" + png.string() + "'");
        EXPECT_EQ(render.exitCode, 2);
        EXPECT_NE(render.err.find("cannot start the window program"), std::string::npos)
            << render.err;
        EXPECT_FALSE(fs::exists(png));

        const Ran watch = runProgram(program, "watch 20 --screenshot '" + png.string() + "'");
        EXPECT_EQ(watch.exitCode, 2);
        EXPECT_NE(watch.err.find("cannot start the window program"), std::string::npos)
            << watch.err;

        // A replay draws only with --shots.
        const std::string script =
            "'" +
            (fs::path(HEXMACHINA_TEST_DATA_DIR).parent_path() / "scripts" / "menu_to_level1.txt")
                .string() +
            "'";
        const Ran replay = runProgram(program, "replay " + script);
        EXPECT_EQ(replay.exitCode, 0) << replay.err;
        const Ran shots =
            runProgram(program, "replay " + script + " --shots '" + beside.dir.string() + "'");
        EXPECT_EQ(shots.exitCode, 2);
        EXPECT_NE(shots.err.find("cannot start the window program"), std::string::npos)
            << shots.err;
    }
}

// The program under the window program's name, linked or copied, refuses instead of handing the
// command to itself without end.
TEST(WindowPart, TheProgramItselfUnderTheWindowProgramsNameIsRefused) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy" : "a link");
        const Beside beside;
        const fs::path program = beside.lonelyProgram();
        const fs::path window = beside.dir / "hexmachina-window";
        if (copy)
            fs::copy_file(program, window);
        else
            fs::create_symlink(program, window);
        const fs::path png = beside.dir / "board.png";
        const Ran render = runProgram(program, "render 20 --out '" + png.string() + "'");
        EXPECT_EQ(render.exitCode, 2);
        EXPECT_NE(render.err.find("it is this program itself"), std::string::npos) << render.err;
        EXPECT_FALSE(fs::exists(png));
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
