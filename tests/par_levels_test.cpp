// The pars the level files carry: the fewest modules known, so never more than a reference
// solution of the same level takes.
#include <gtest/gtest.h>

#include "persistence/solution_string.hpp"
#include "scene/level_file.hpp"

using namespace hm;

namespace {

int moduleCount(const std::string& text) {
    int n = 0;
    for (const auto& e : parseSolutionString(text).entries) n += e.isCombiner() ? 0 : 1;
    return n;
}

}  // namespace

TEST(LevelPars, NoParTakesMoreModulesThanAReferenceSolutionOfItsLevel) {
    for (int n = 1; n <= 121; ++n) {
        const LevelDescription d = loadLevelFile(levelFilePath(findDataDir(), n)).value();
        if (!d.par) continue;
        for (const ReferenceSolution& s : d.solutions)
            if (s.expect == "complete") {
                EXPECT_LE(d.par->modules, moduleCount(s.text))
                    << "level " << n << ": reference \"" << s.name << "\" takes fewer";
            }
    }
}
