// The settings file may be damaged or replaced by anything, and so may the WAL file beside it:
// opening them must never crash. Reading only must change nothing and may refuse only with a
// runtime_error; opening for writing must never throw (a damaged file is moved aside) and always
// leave a working store.
//
// Input: a 4-byte little-endian length L, L bytes of the settings file, then the bytes of its
// WAL file (no WAL file when nothing follows). fuzz/make_settings_store_seeds.py writes seeds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/log.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void touch(hm::SqliteSettingsStore& store) {
    for (const char* key : {"Level-1", "Level-14", "L-1", "currentSoundVolume"}) {
        (void)store.hasKey(key);
        (void)store.getInt(key);
        (void)store.getString(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (hm::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    namespace fs = std::filesystem;
    static const fs::path dir =
        fs::temp_directory_path() / ("hexmachina-fuzz-store-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / hm::SqliteSettingsStore::kFileName;
    const fs::path wal = dir / (std::string(hm::SqliteSettingsStore::kFileName) + "-wal");

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t mainSize = input.size();
    std::string_view rest = input;
    if (input.size() >= 4) {
        mainSize = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8 |
                   static_cast<std::size_t>(data[2]) << 16 |
                   static_cast<std::size_t>(data[3]) << 24;
        rest = input.substr(4);
        mainSize = std::min(mainSize, rest.size());
    }
    const std::string_view mainBytes = rest.substr(0, mainSize);
    const std::string_view walBytes = rest.substr(mainSize);
    writeFile(file, mainBytes);
    if (!walBytes.empty()) writeFile(wal, walBytes);

    {
        // Reading may refuse a damaged file, but only by its failure, and leaves it as it is.
        const auto reader =
            hm::SqliteSettingsStore::open(file, hm::SqliteSettingsStore::Access::ReadOnly);
        if (reader) {
            touch(**reader);
            (*reader)->setInt("x", 1);
            check(!(*reader)->save());
        }
        check(readFile(file) == mainBytes);
        for (const auto& entry : fs::directory_iterator(dir))
            check(entry.path().filename().string().find(".corrupt-") == std::string::npos);
    }
    {
        // Opening for writing never fails on the file's content: a damaged file is moved aside.
        const auto store = hm::SqliteSettingsStore::open(file).value();
        touch(*store);
        store->setString("Level-1", "99+E+E+E+99+99+99");
        if (!store->save() || store->getString("Level-1") != "99+E+E+E+99+99+99") std::abort();
    }
    fs::remove_all(dir);
    return 0;
}
