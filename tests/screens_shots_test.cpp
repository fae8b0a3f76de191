// The pictures of every view and window are taken by tests/scripts/screens.sh; here it runs
// without a display, and every picture its scripts ask for comes out at both screen sizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path scriptsDir() {
    return fs::path(HEXMACHINA_TEST_DATA_DIR).parent_path() / "scripts";
}

// The names of the "shot NAME" commands of every picture script.
std::vector<std::string> shotNames() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(scriptsDir())) {
        const std::string file = e.path().filename().string();
        if (file.rfind("screens_", 0) != 0 || e.path().extension() != ".txt") continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("shot ", 0) == 0) out.push_back(line.substr(5));
    }
    return out;
}

// Width and height from a PNG's header, or 0 x 0 when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) {
        return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 |
               std::uint32_t(h[at + 2]) << 8 | std::uint32_t(h[at + 3]);
    };
    return {be(16), be(20)};
}

TEST(ScreensShots, EveryViewAndWindowIsPicturedAtThePhoneAndTheDesktopSize) {
    const std::vector<std::string> names = shotNames();
    ASSERT_FALSE(names.empty());
    const fs::path out = fs::temp_directory_path() / ("hm_screens_" + std::to_string(getpid()));
    fs::remove_all(out);
    // The dummy video driver draws off-screen; what SDL's libraries keep at exit is not the
    // game's to free, so a sanitizer build does not count it.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy sh '" +
                            (scriptsDir() / "screens.sh").string() + "' '" + HEXMACHINA_BINARY +
                            "' '" + out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "a replay failed: " << cmd;
    const struct {
        const char* dir;
        std::uint32_t w, h;
    } sizes[] = {{"540x960", 540, 960}, {"1920x1080", 1920, 1080}};
    for (const auto& s : sizes)
        for (const std::string& name : names) {
            const auto [w, h] = pngSize(out / s.dir / (name + ".png"));
            EXPECT_EQ(w, s.w) << s.dir << "/" << name;
            EXPECT_EQ(h, s.h) << s.dir << "/" << name;
        }
    fs::remove_all(out);
}

}  // namespace
