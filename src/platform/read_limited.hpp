#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace hm {

// Everything the game reads from outside (level files, solution strings, records) is small; a
// megabyte is far beyond any real one and keeps a wrong path such as /dev/zero from eating memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{1} << 20;

// "1 MB" for kMaxInputBytes: the limit as people read it in an error message.
std::string inputLimitText();

// Reads the whole file into `out` when it holds at most `limit` bytes. On failure returns false
// and sets `problem` to a short reason without the file name ("cannot read the file (No such
// file or directory)", "the file is larger than 1 MB", "is a folder, not a file").
bool readLimited(const std::filesystem::path& file, std::string& out, std::string& problem,
                 std::size_t limit = kMaxInputBytes);

}  // namespace hm
