#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

#include "app/subcommand.hpp"

namespace hm {

// `hexmachina design new|check|sheet|shift`: the level designer's commands. Construct it on the
// program's parser before parsing; run() afterwards when chosen().
class DesignCommand {
  public:
    explicit DesignCommand(CLI::App& app);
    bool chosen() const;
    // Only the sheet is drawn.
    bool draws() const;
    // The exit code: 0 done, 1 a check found problems, 2 bad usage or a file that cannot be read.
    int run(const std::string& dataDir);

  private:
    int runNew();
    int runCheck(const std::string& dataDir);
    int runSheet(const std::string& dataDir);
    int runShift();

    CLI::App* design_ = nullptr;
    CLI::App* new_ = nullptr;
    CLI::App* check_ = nullptr;
    CLI::App* sheet_ = nullptr;
    CLI::App* shift_ = nullptr;

    unsigned long long seed_ = 0;
    int cells_ = 0;
    int level_ = 1;
    std::string out_;
    bool force_ = false;

    std::vector<std::string> files_;

    std::string sheetOut_;
    bool sheetSolutions_ = false;
    bool sheetMarkers_ = false;
    int sheetColumns_ = 11;

    std::vector<std::string> shiftFiles_;
    int shiftRows_ = 0;
    bool shiftFit_ = false;
    std::string shiftOut_;
};

// Wires the design commands into the program's parser.
Subcommand addDesignCommand(CLI::App& app);

}  // namespace hm
