#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/md5.hpp"
#include "scene/level_run.hpp"
#include "test_support.hpp"

using namespace hm;

namespace {

// tests/run_outputs.tsv, written by tests/scripts/make_run_outputs.sh from `hexmachina run
// --json`: what every reference run printed when the file was made. Speed work must leave every
// one of them exactly as it was, byte for byte, with idle frames skipped or stepped.
struct ExpectedRun {
    std::string file;  // relative to the source tree
    std::size_t solution = 0;
    std::string speed;  // "play" or "fast"
    std::string result, score, frames, collected, md5;
};

const std::filesystem::path& sourceRoot() {
    static const std::filesystem::path root =
        std::filesystem::path(HEXMACHINA_SOURCE_DATA_DIR).parent_path();
    return root;
}

std::vector<ExpectedRun> readExpected() {
    std::vector<ExpectedRun> out;
    std::ifstream in(sourceRoot() / "tests" / "run_outputs.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ExpectedRun e;
        std::string index;
        for (std::string* f :
             {&e.file, &index, &e.speed, &e.result, &e.score, &e.frames, &e.collected, &e.md5})
            std::getline(fields, *f, '\t');
        e.solution = std::stoul(index);
        out.push_back(std::move(e));
    }
    return out;
}

std::map<std::string, std::vector<ExpectedRun>> expectedByFile() {
    std::map<std::string, std::vector<ExpectedRun>> out;
    for (ExpectedRun& e : readExpected()) out[e.file].push_back(std::move(e));
    return out;
}

std::vector<std::string> levelFiles() {
    std::vector<std::string> out;
    for (const char* dir : {"data/levels", "tests/levels"})
        for (const auto& e : std::filesystem::directory_iterator(sourceRoot() / dir))
            if (e.path().extension() == ".json")
                out.push_back(std::string(dir) + "/" + e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string joined(const std::vector<int>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

class RunOutputs : public testing::TestWithParam<std::string> {};

}  // namespace

// Every file's every solution has its two lines, so that a level or solution added later cannot
// go unchecked for want of an expected output.
TEST(RunOutputsFile, HoldsEveryReferenceRunAtBothSpeeds) {
    const auto expected = expectedByFile();
    std::size_t lines = 0;
    for (const std::string& file : levelFiles()) {
        SCOPED_TRACE(file);
        const LevelDescription level = loadLevelFile(sourceRoot() / file).value();
        const auto it = expected.find(file);
        ASSERT_NE(it, expected.end()) << "no expected runs; see tests/scripts/make_run_outputs.sh";
        ASSERT_EQ(it->second.size(), 2 * level.solutions.size());
        for (std::size_t i = 0; i < it->second.size(); ++i) {
            EXPECT_EQ(it->second[i].solution, i / 2);
            EXPECT_EQ(it->second[i].speed, i % 2 ? "fast" : "play");
        }
        lines += it->second.size();
    }
    EXPECT_EQ(lines, readExpected().size()) << "lines for level files that no longer exist";
}

// Each run as `run --json` makes it, in a fresh session, once stepping every frame and once
// skipping idle frames: both print exactly the recorded line.
TEST_P(RunOutputs, EveryReferenceRunPrintsWhatItDidBefore) {
    const std::string& file = GetParam();
    const LevelDescription level = loadLevelFile(sourceRoot() / file).value();
    const auto expected = expectedByFile();
    const auto it = expected.find(file);
    ASSERT_NE(it, expected.end());
    for (const ExpectedRun& e : it->second) {
        ASSERT_LT(e.solution, level.solutions.size());
        for (bool skipIdle : {false, true}) {
            SCOPED_TRACE(file + " solution " + std::to_string(e.solution) + " " + e.speed +
                         (skipIdle ? ", idle frames skipped" : ", every frame stepped"));
            GameSession session;
            session.setFastForward(skipIdle);
            const RunOutcome o = runLevel(session, level, level.solutions[e.solution].text,
                                          e.speed == "fast" ? RunSpeed::Fast : RunSpeed::Play);
            const std::string json = outcomeJson(o);
            EXPECT_EQ(o.result, e.result);
            EXPECT_EQ(o.score ? std::to_string(*o.score) : "-", e.score);
            EXPECT_EQ(std::to_string(o.frames), e.frames);
            EXPECT_EQ(joined(o.collected), e.collected);
            EXPECT_EQ(Md5Sum(json), e.md5) << json;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, RunOutputs, testing::ValuesIn(levelFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
