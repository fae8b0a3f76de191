// The settings file may be damaged or replaced by anything: opening it must never crash, never
// throw (a damaged file is moved aside) and always leave a working store.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/log.hpp"
#include "platform/sqlite_settings_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (hm::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    namespace fs = std::filesystem;
    static const fs::path dir =
        fs::temp_directory_path() / ("hexmachina-fuzz-store-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / hm::SqliteSettingsStore::kFileName;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        const auto storeHandle = hm::SqliteSettingsStore::open(file).value();
        hm::SqliteSettingsStore& store = *storeHandle;
        for (const char* key : {"Level-1", "Level-14", "L-1", "currentSoundVolume"}) {
            (void)store.hasKey(key);
            (void)store.getInt(key);
            (void)store.getString(key);
        }
        store.setString("Level-1", "99+E+E+E+99+99+99");
        if (!store.save() || store.getString("Level-1") != "99+E+E+E+99+99+99") std::abort();
    }
    fs::remove_all(dir);
    return 0;
}
