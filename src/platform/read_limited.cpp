/*
 * Reads a whole file into memory under a byte limit and turns a failure into a short reason. It
 * reads block by block, and a failed call leaves the output empty.
 */
#include "platform/read_limited.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace hm {

std::string inputLimitText() {
    if (kMaxInputBytes % (std::size_t{1} << 20) == 0)
        return std::to_string(kMaxInputBytes >> 20) + " MB";
    return std::to_string(kMaxInputBytes) + " bytes";
}

bool readLimited(const std::filesystem::path& file, std::string& out, std::string& problem,
                 std::size_t limit) {
    out.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        problem = "is a folder, not a file";
        return false;
    }
    // A stream rather than the file size: devices and pipes report no size.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                       &std::fclose);
    if (!in) {
        problem = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n == 0) break;
        // Tested before appending, so out never grows past the limit: with a limit of 10, a file
        // of 10 bytes passes and one of 11 is refused.
        if (out.size() + n > limit) {
            out.clear();
            problem =
                "the file is larger than " +
                (limit == kMaxInputBytes ? inputLimitText() : std::to_string(limit) + " bytes");
            return false;
        }
        out.append(buffer, n);
    }
    // A count of 0 ends the loop at the end of the file and on an error alike; the stream's error
    // flag tells them apart.
    if (std::ferror(in.get())) {
        out.clear();
        problem = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace hm
