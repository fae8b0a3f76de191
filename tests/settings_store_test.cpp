/*
 * Tests the settings stores through their public calls, most of them against real files in
 * temporary folders. One parameterized suite runs the same contract on the in-memory and the
 * SQLite store; the later tests take the SQLite store through reopening, unusable files, read-only
 * access, the choice of profile folder and kills while it writes. Helpers put a file into a known
 * state, a store opens it, and the outcome is judged both by the getters and from outside: raw
 * bytes, folder listings, captured log lines and SQLite's integrity check. Scopes matter, since a
 * store closes when its handle is destroyed, and the guards for the log sink and the environment
 * restore the old state in their destructors.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "platform/memory_settings_store.hpp"
#include "platform/sqlite_settings_store.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;

// A folder that lives as long as this object. Tests declare it before their store handles, so that
// the stores are closed before the folder is removed.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps
        // apart the folders of one process: the second folder of process 4242 ends in "-4242-2".
        path_ = fs::temp_directory_path() / ("hexmachina-store-test-" + std::to_string(getpid()) +
                                             "-" + std::to_string(++counter));
        // Process ids get reused, so a run that was killed may have left a folder of this name.
        // Its files must not leak into this test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the whole program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Collects log lines instead of letting them reach the previous sink. The installed sink holds a
// pointer to this object, so the object must stay where it is, and nested captures must end in
// reverse order for the right sink to come back.
class LogCapture {
  public:
    LogCapture() : previous_(setLogSink([this](std::string_view l) { lines_.emplace_back(l); })) {}
    ~LogCapture() { setLogSink(previous_); }
    std::string all() const {
        std::string text;
        for (const auto& line : lines_) text += line + "\n";
        return text;
    }

  private:
    // Declared before previous_ because members are initialised in this order: the initialiser of
    // previous_ installs the sink that appends here.
    std::vector<std::string> lines_;
    LogSink previous_;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed before the function returns and a store
// can open the file straight afterwards.
void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// The order of directory entries is unspecified, so callers may rely on the number of matches or
// on a single match, not on which comes first.
std::vector<fs::path> filesStartingWith(const fs::path& dir, std::string_view prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

// Runs SQL on a file directly, bypassing the store.
void execSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Returns "ok" for a sound database, otherwise the first line of SQLite's report or an error
// message, so that a failed comparison prints the cause.
std::string integrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Without the CREATE flag a missing file is an error. With it, SQLite would make an empty
    // database here, which would then pass as "ok".
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        // The text above was copied into result because finalizing frees it. The statement has to
        // go before the close, which refuses while one is still open.
        sqlite3_finalize(s);
    }
    // Reached after a failed open too: SQLite usually hands out a handle even then, and closing a
    // null one does nothing.
    sqlite3_close(db);
    return result;
}

// ---- The contract both stores keep ----

struct StoreKind {
    // Becomes the end of the generated test name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::function<std::unique_ptr<SettingsStore>(const fs::path& dir)> open;
};

// Each test gets a new fixture and with it an empty folder. Calling open() twice would reach the
// same file with SQLite but build an unrelated store in memory, so tests that reopen do not fit in
// this suite.
class SettingsStoreContractTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    std::unique_ptr<SettingsStore> open() { return GetParam().open(dir_.path()); }
    TempDir dir_;
};

TEST_P(SettingsStoreContractTest, ValuesKeepTheirKindAndBytesBeforeAndAfterSave) {
    // The length is given because the text has a zero byte inside: without it the string would
    // stop after "a". The bytes ff and fe are not valid UTF-8, so a store that treats strings as
    // text would show here.
    const std::string binary("a\0b\xff\xfe+*;", 8);
    const std::string large(200000, 'x');
    auto store = open();
    store->setInt("int", 42);
    store->setInt("min", LLONG_MIN);
    store->setInt("max", LLONG_MAX);
    store->setString("text", "99+E+E+E+99+99+99");
    // SQLite can turn text made of digits into a number, depending on how the column is declared;
    // this value has to stay a text.
    store->setString("digits", "123");
    store->setString("empty", "");
    store->setString("", "empty key");
    store->setString(binary, binary);
    store->setString("large", large);

    // Run before and after save(), so a value must read the same while it is still pending and
    // once it is stored.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(store->getInt("int"), 42);
        EXPECT_EQ(store->getInt("min"), LLONG_MIN);
        EXPECT_EQ(store->getInt("max"), LLONG_MAX);
        EXPECT_EQ(store->getString("text"), "99+E+E+E+99+99+99");
        EXPECT_EQ(store->getString("digits"), "123");
        EXPECT_EQ(store->getInt("digits"), std::nullopt);  // a text never reads as a number
        EXPECT_EQ(store->getString("int"), std::nullopt);
        EXPECT_EQ(store->getString("empty"), "");
        EXPECT_TRUE(store->hasKey("empty"));
        EXPECT_EQ(store->getString(""), "empty key");
        EXPECT_EQ(store->getString(binary), binary);
        EXPECT_EQ(store->getString("large"), large);
        EXPECT_FALSE(store->hasKey("missing"));
        EXPECT_EQ(store->getInt("missing", 5), 5);
        EXPECT_EQ(store->getString("missing", "fallback"), "fallback");
    };
    check("unsaved");
    ASSERT_TRUE(store->save());
    check("saved");
}

TEST_P(SettingsStoreContractTest, OverwritesAndDeletesWinOverSavedValues) {
    auto store = open();
    store->setInt("a", 1);
    store->setString("b", "old");
    store->setInt("c", 3);
    ASSERT_TRUE(store->save());

    // The key changes its kind here. The old number must not linger beside the text, so getInt
    // finds nothing afterwards.
    store->setString("a", "now text");
    store->setString("b", "new");
    store->deleteKey("c");
    store->deleteKey("never there");
    // The first pass sees pending changes over saved values, and the save at its end lets the
    // second pass see the stored result. The save in the second pass has nothing new to write and
    // must succeed as well.
    for (const char* when : {"unsaved", "saved"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(store->getInt("a"), std::nullopt);
        EXPECT_EQ(store->getString("a"), "now text");
        EXPECT_EQ(store->getString("b"), "new");
        EXPECT_FALSE(store->hasKey("c"));
        EXPECT_FALSE(store->hasKey("never there"));
        ASSERT_TRUE(store->save());
    }
    store->setInt("c", 4);  // a deleted key can come back
    ASSERT_TRUE(store->save());
    EXPECT_EQ(store->getInt("c"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsStoreContractTest,
    ::testing::Values(StoreKind{"Memory",
                                [](const fs::path&) -> std::unique_ptr<SettingsStore> {
                                    return std::make_unique<MemorySettingsStore>();
                                }},
                      StoreKind{"Sqlite",
                                [](const fs::path& dir) -> std::unique_ptr<SettingsStore> {
                                    return SqliteSettingsStore::open(dir /
                                                                     SqliteSettingsStore::kFileName)
                                        .value();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens the store; a store that cannot be had fails the test with its reason.
std::unique_ptr<SqliteSettingsStore> openStore(const fs::path& file) {
    return SqliteSettingsStore::open(file).value();
}

// ---- What survives ----

TEST(MemorySettingsStoreTest, DiscardUnsavedKeepsOnlyWhatWasSaved) {
    MemorySettingsStore store;
    store.setInt("kept", 1);
    store.setInt("gone", 1);
    ASSERT_TRUE(store.save());
    // One change of each sort is left pending: an overwrite, a deletion and a new key. Discarding
    // has to undo all three and must not count as a save.
    store.setInt("kept", 2);
    store.deleteKey("gone");
    store.setString("new", "x");
    EXPECT_TRUE(store.hasUnsaved());
    store.discardUnsaved();
    EXPECT_EQ(store.getInt("kept"), 1);
    EXPECT_EQ(store.getInt("gone"), 1);
    EXPECT_FALSE(store.hasKey("new"));
    EXPECT_EQ(store.saveCount(), 1);
}

TEST(SqliteSettingsStoreTest, OnlySavedWritesSurviveReopening) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    {
        const auto storeHandle = openStore(file);
        SqliteSettingsStore& store = *storeHandle;
        store.setInt("kept", 1);
        store.setInt("deleted later", 1);
        ASSERT_TRUE(store.save());
        // These changes are still pending when the block ends and closes the store. Closing must
        // drop them, so the next block finds the values from the last save.
        store.setInt("kept", 2);
        store.deleteKey("deleted later");
        store.setString("never saved", "x");
    }
    {
        const auto storeHandle = openStore(file);
        SqliteSettingsStore& store = *storeHandle;
        EXPECT_EQ(store.getInt("kept"), 1);
        EXPECT_EQ(store.getInt("deleted later"), 1);
        EXPECT_FALSE(store.hasKey("never saved"));
        store.deleteKey("deleted later");
        store.setInt("kept", 3);
        ASSERT_TRUE(store.save());
    }
    const auto storeHandle = openStore(file);
    SqliteSettingsStore& store = *storeHandle;
    EXPECT_EQ(store.getInt("kept"), 3);
    EXPECT_FALSE(store.hasKey("deleted later"));
    EXPECT_EQ(integrityCheck(file), "ok");
    EXPECT_TRUE(filesStartingWith(dir.path(), "settings.sqlite3.corrupt").empty());
}

TEST(SqliteSettingsStoreTest, SecondInstanceSeesSavedValues) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    const auto firstHandle = openStore(file);
    SqliteSettingsStore& first = *firstHandle;
    const auto secondHandle = openStore(file);
    SqliteSettingsStore& second = *secondHandle;
    first.setString("Level-1", "from first");
    // Pending writes are private to the instance that made them until it saves.
    EXPECT_FALSE(second.hasKey("Level-1"));
    ASSERT_TRUE(first.save());
    // The second store was opened before this save, so it has to look in the file and not in a
    // copy taken when it opened.
    EXPECT_EQ(second.getString("Level-1"), "from first");
    second.setString("Level-1", "from second");
    ASSERT_TRUE(second.save());
    // The first store wrote this key itself earlier; once saved, that write must not hide the
    // newer value from the other instance.
    EXPECT_EQ(first.getString("Level-1"), "from second");
}

// ---- Files that are not a usable store ----

struct UnusableFile {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

// Builds a store with 400 keys and then zeroes bytes 24576 to 28671, one 4096-byte block well
// behind the header. The file still looks like a database, but part of its content is gone. The
// store is closed first, so that no open handle works on the file while it is altered.
void makeDamagedStore(const fs::path& file) {
    {
        const auto storeHandle = openStore(file);
        SqliteSettingsStore& store = *storeHandle;
        for (int i = 0; i < 400; ++i) {
            // The value follows from the index, so a reader can work it out again: key-27 holds a
            // hundred times the letter "b".
            store.setString("key-" + std::to_string(i), std::string(100, 'a' + i % 26));
        }
        ASSERT_TRUE(store.save());
    }
    std::string bytes = readFile(file);
    // Makes sure the block to be zeroed exists and lies inside the file, not at its end.
    ASSERT_GT(bytes.size(), 12u * 4096u);
    std::fill(bytes.begin() + 6 * 4096, bytes.begin() + 7 * 4096, '\0');
    writeFile(file, bytes);
}

class UnusableFileTest : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(UnusableFileTest, IsMovedAsideUnchangedAndAFreshStoreOpens) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    GetParam().make(file);
    // Read before the store touches the file, so the comparison below proves that the file set
    // aside has the same bytes.
    const std::string original = readFile(file);

    // Has to be in place before the store opens, since the message about the moved file is logged
    // during the opening.
    LogCapture log;
    std::unique_ptr<SqliteSettingsStore> store;
    ASSERT_NO_THROW(store = openStore(file));

    const auto aside = filesStartingWith(dir.path(), "settings.sqlite3.corrupt-");
    ASSERT_EQ(aside.size(), 1u) << aside.back();
    EXPECT_EQ(readFile(aside[0]), original);
    EXPECT_NE(log.all().find(aside[0].string()), std::string::npos) << log.all();

    // Whatever was recovered holds exactly what was written.
    for (int i = 0; i < 400; ++i) {
        // A missing key is accepted, since damage may cost some and most of the cases never held
        // these keys. A key that is present with another value is not.
        const auto value = store->getString("key-" + std::to_string(i));
        if (value) {
            EXPECT_EQ(*value, std::string(100, 'a' + i % 26)) << i;
        }
    }
    store->setString("after", "works");
    ASSERT_TRUE(store->save());
    // Closes the store, so that the value read next comes from the file.
    store.reset();
    EXPECT_EQ(openStore(file)->getString("after"), "works");
    EXPECT_EQ(integrityCheck(file), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableFileTest,
    ::testing::Values(
        UnusableFile{"Text", [](const fs::path& f) { writeFile(f, "my notes, not a database\n"); }},
        UnusableFile{"BadPages",
                     [](const fs::path& f) {
                         std::string bytes(8192, '\x5a');
                         const char header[] = "SQLite format 3";
                         // The copy takes 16 bytes, the 15 characters and the closing zero, which
                         // together form the mark at the start of an SQLite file. Everything
                         // behind it stays filler, so the file is recognised as a database but has
                         // no valid page.
                         std::copy(header, header + sizeof header, bytes.begin());
                         writeFile(f, bytes);
                     }},
        UnusableFile{"ForeignTable",
                     [](const fs::path& f) { execSql(f, "CREATE TABLE settings (a, b);"); }},
        UnusableFile{"ViewNamedSettings",
                     [](const fs::path& f) {
                         execSql(f, "CREATE TABLE t (x); CREATE VIEW settings AS SELECT x FROM t;");
                     }},
        UnusableFile{"UnknownSchemaFormat",
                     [](const fs::path& f) {
                         { openStore(f)->setInt("x", 1); }
                         std::string bytes = readFile(f);
                         // The number takes four bytes from offset 44, highest byte first, so byte
                         // 47 is the lowest one. SQLite knows the formats 1 to 4, and 120 lies
                         // beyond them.
                         bytes[47] = 120;  // the header's schema format number
                         writeFile(f, bytes);
                     }},
        UnusableFile{"DamagedStore", makeDamagedStore}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteSettingsStoreTest, DamagedStoreKeepsTheReadableKeys) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    makeDamagedStore(file);
    LogCapture log;
    const auto storeHandle = openStore(file);
    SqliteSettingsStore& store = *storeHandle;
    int recovered = 0;
    for (int i = 0; i < 400; ++i) recovered += store.hasKey("key-" + std::to_string(i));
    // The lower bound shows that keys were rescued, the upper one that the zeroed block really
    // held some; without it the test could pass on a file that lost nothing.
    EXPECT_GT(recovered, 0);
    EXPECT_LT(recovered, 400);
}

TEST(SqliteSettingsStoreTest, UnopenablePlaceIsReportedAndMovesNothing) {
    TempDir dir;
    // The parent folder is missing, so no file can be created there. The error has to name the
    // path, and there is nothing to set aside.
    const fs::path nowhere = dir.path() / "missing-folder" / "settings.sqlite3";
    const auto missing = SqliteSettingsStore::open(nowhere);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find(nowhere.string()), std::string::npos) << missing.error();
    // A folder stands where the file should be. It must be refused and left in place, not moved
    // aside like a damaged file.
    fs::create_directory(dir.path() / "settings.sqlite3");
    EXPECT_FALSE(SqliteSettingsStore::open(dir.path() / "settings.sqlite3"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "settings.sqlite3"));
    EXPECT_TRUE(filesStartingWith(dir.path(), "settings.sqlite3.corrupt").empty());
}

// ---- Reading only ----

// Names in the folder other than SQLite's own index and log of the file, with their contents.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
    // A sorted map, so two snapshots can be compared with == whatever order the folder is listed
    // in. Added, removed and changed files all show up, but the contents of subfolders do not.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-shm") || name.ends_with("-wal")) continue;
        out[name] = entry.is_regular_file() ? readFile(entry.path()) : "(folder)";
    }
    return out;
}

Expected<std::unique_ptr<SqliteSettingsStore>> openReadOnly(const fs::path& file) {
    return SqliteSettingsStore::open(file, SqliteSettingsStore::Access::ReadOnly);
}

TEST(SqliteSettingsStoreReadOnlyTest, ReadsWhatWasSavedAndChangesNothing) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    {
        const auto writer = openStore(file);
        writer->setString("Level-3", "5+E+E+E+5+99+99+x");
        writer->setInt("L-3", 1);
        ASSERT_TRUE(writer->save());
    }
    const auto before = folderContents(dir.path());
    LogCapture log;
    const auto store = openReadOnly(file).value();
    EXPECT_TRUE(store->readOnly());
    EXPECT_EQ(store->getString("Level-3"), "5+E+E+E+5+99+99+x");
    EXPECT_EQ(store->getInt("L-3"), 1);
    EXPECT_FALSE(store->hasKey("Level-4"));
    // A read-only store still takes writes and reads them back; the refusal comes from save(),
    // which returns false and logs the reason.
    store->setInt("L-3", 2);
    EXPECT_EQ(store->getInt("L-3"), 2) << "unsaved writes read back";
    EXPECT_FALSE(store->save());
    EXPECT_NE(log.all().find("reading only"), std::string::npos) << log.all();
    EXPECT_EQ(folderContents(dir.path()), before);
    // Done after the folder comparison, because opening for writing may itself change the folder.
    EXPECT_EQ(openStore(file)->getInt("L-3"), 1);
}

TEST(SqliteSettingsStoreReadOnlyTest, AMissingFileIsAnEmptyStoreAndIsNotCreated) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    const auto store = openReadOnly(file).value();
    EXPECT_FALSE(store->hasKey("Level-1"));
    EXPECT_EQ(store->getString("Level-1"), std::nullopt);
    // Saving succeeds while nothing is pending, even when reading only; a single pending change
    // makes it fail.
    EXPECT_TRUE(store->save()) << "nothing to save";
    store->setInt("x", 1);
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // A profile folder that does not exist is not made.
    const auto profile = SqliteSettingsStore::openProfile((dir.path() / "none").string(),
                                                          SqliteSettingsStore::Access::ReadOnly);
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_FALSE((*profile)->hasKey("Level-1"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // An empty database (created by SQLite itself, no table yet) reads as empty too.
    execSql(file, "PRAGMA user_version = 1;");
    EXPECT_FALSE(openReadOnly(file).value()->hasKey("x"));
}

TEST(SqliteSettingsStoreReadOnlyTest, ADamagedFileIsReportedAndLeftWhereItIs) {
    // The unary plus turns each lambda into a plain function pointer. Every lambda has a type of
    // its own, and the braced list needs one common type.
    for (const auto& make : {+[](const fs::path& f) { writeFile(f, "my notes, not a database\n"); },
                             +[](const fs::path& f) { makeDamagedStore(f); }}) {
        TempDir dir;
        const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
        make(file);
        const auto before = folderContents(dir.path());
        const auto store = openReadOnly(file);
        ASSERT_FALSE(store) << "opened";
        EXPECT_NE(store.error().find(file.string()), std::string::npos) << store.error();
        EXPECT_EQ(folderContents(dir.path()), before);
    }
}

TEST(SqliteSettingsStoreReadOnlyTest, WorksInAFolderThatCannotBeWritten) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile";
    fs::create_directory(profile);
    const fs::path file = profile / SqliteSettingsStore::kFileName;
    {
        const auto writer = openStore(file);
        writer->setString("Level-7", "3+E+E+E+3+99+99+y");
        ASSERT_TRUE(writer->save());
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder keeps its execute right, without which the file in it could not be reached, and
    // loses the write right, so SQLite cannot create helper files beside the database.
    fs::permissions(profile, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    // The child may switch to another user, who must be able to pass through this outer folder to
    // reach the profile.
    fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
    // The superuser may write anywhere: the child gives that up so the folder binds it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is given up first, since after setuid the process would no longer have the
        // right to change it. The child leaves through _exit throughout: a normal return would run
        // the destructor of TempDir and delete the folder under the parent.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        if (const auto writable = SqliteSettingsStore::open(file)) {
            (*writable)->setInt("x", 1);
            if ((*writable)->save()) _exit(11);  // the folder is not read-only after all
        }
        const auto store = openReadOnly(file);
        if (!store) {
            std::fprintf(stderr, "%s\n", store.error().c_str());
            _exit(13);
        }
        _exit((*store)->getString("Level-7") == "3+E+E+E+3+99+99+y" ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Comes before the checks that may leave the test early, because TempDir cannot delete the
    // file while its folder is not writable.
    fs::permissions(profile, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: cannot drop rights, 11: folder writable, 12: wrong value, 13: open failed";
}

// ---- Profile folder ----

class EnvOverride {
  public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        // The old value is copied, since the pointer from getenv may no longer hold after setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvOverride() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* name_;
    // Empty means the variable was not set, which differs from being set to an empty text: the
    // destructor then removes it.
    std::optional<std::string> old_;
};

TEST(SqliteSettingsStoreTest, ProfileFolderFollowsXdgDataHomeThenHome) {
    TempDir dir;
    const fs::path xdg = dir.path() / "xdg";
    const fs::path home = dir.path() / "home";
    struct Case {
        std::optional<std::string> xdgValue;
        fs::path expected;
    };
    const Case cases[] = {
        {xdg.string(), xdg / "hexmachina"},
        {"relative/data", home / ".local" / "share" / "hexmachina"},  // not absolute: ignored
        {"", home / ".local" / "share" / "hexmachina"},
        {std::nullopt, home / ".local" / "share" / "hexmachina"},
    };
    EnvOverride homeOverride("HOME", home.c_str());
    for (const Case& c : cases) {
        EnvOverride xdgOverride("XDG_DATA_HOME", c.xdgValue ? c.xdgValue->c_str() : nullptr);
        EXPECT_EQ(SqliteSettingsStore::defaultProfileDir().value(), c.expected);
        // None of these folders exists in the fresh temporary folder at first, so this shows that
        // the call creates the path with its parents.
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

// ---- Crash safety ----

constexpr int kBatchKeys = 20;

// Depends on nothing but its arguments, so the parent can work out what the child wrote: key 3 of
// batch 7 gives "value-7-" and 203 times "d".
std::string batchValue(int key, long long batch) {
    // Long enough that a batch spans several database pages.
    return "value-" + std::to_string(batch) + "-" + std::string(200 + key, 'a' + key % 26);
}

// The child: writes numbered batches for ever and reports each batch once save() returned.
[[noreturn]] void writeBatches(const fs::path& file, long long firstBatch, int reportFd) {
    // An exception must not leave this function, or the child would go on as a second copy of the
    // test runner.
    try {
        const auto storeHandle = openStore(file);
        SqliteSettingsStore& store = *storeHandle;
        for (long long batch = firstBatch;; ++batch) {
            for (int key = 1; key <= kBatchKeys; ++key) {
                store.setString("Level-" + std::to_string(key), batchValue(key, batch));
            }
            // The key comes and goes, so successive batches include a deletion as well as writes:
            // batch 7 stores 7, batch 8 removes the key.
            if (batch % 2 == 1) {
                store.setInt("Odd", batch);
            } else {
                store.deleteKey("Odd");
            }
            store.setInt("Batch", batch);
            if (!store.save()) _exit(3);
            // Sent only after save() has returned, so a number in the pipe stands for a finished
            // save. A kill between the two leaves one saved batch unreported.
            if (write(reportFd, &batch, sizeof batch) != sizeof batch) _exit(4);
        }
    } catch (...) {
        _exit(5);
    }
}

TEST(SqliteSettingsStoreCrashTest, KilledWriterLeavesWholeBatchesAndLosesNoSavedOne) {
    TempDir dir;
    const fs::path file = dir.path() / SqliteSettingsStore::kFileName;
    const unsigned seed = std::random_device{}();
    // Prints the seed when a check fails, so the same waits can be used again, though the exact
    // moment of each kill still depends on the system.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Short waits, so that a thousand kills stay quick: most land in the middle of opening the
    // file or of a save (a save with synchronous=FULL takes about a millisecond), which is where
    // a fault would show.
    std::uniform_int_distribution<int> delayUs(0, 4000);

    constexpr int kKills = 1000;
    long long seen = 0;       // batch found at the last reopen; 0 = nothing written yet
    int unreportedSaves = 0;  // kills that came after a commit but before its report
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            // Does not return, so the child never reaches the parent's code below. It carries on
            // with the batch after the last one found.
            writeBatches(file, seen + 1, pipeFds[1]);
        }
        // The parent must give up its copy of the writing end, or the read loop below would wait
        // for ever instead of seeing the end of the pipe.
        close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A writer that stopped by itself had an error, told by its exit code: 3 for a failed
        // save, 4 for a failed report, 5 for an exception.
        ASSERT_TRUE(WIFSIGNALED(status))
            << "writer stopped by itself, exit " << WEXITSTATUS(status);

        // Starts from the last known batch, which must survive even if this child reported
        // nothing. What it wrote to the pipe can still be read after its death, and the last
        // number counts.
        long long reported = seen;
        long long batch = 0;
        while (read(pipeFds[0], &batch, sizeof batch) == sizeof batch) reported = batch;
        close(pipeFds[0]);

        SCOPED_TRACE("kill " + std::to_string(kill));
        if (!fs::exists(file)) {  // killed before it even created the file
            ASSERT_EQ(seen, 0);
            ASSERT_EQ(reported, 0);
            continue;
        }
        // Checked before a store opens the file, because opening may set a damaged file aside and
        // put a fresh one in its place.
        ASSERT_EQ(integrityCheck(file), "ok");
        // The handle lives until the end of this round, so it is closed before the next fork: an
        // SQLite connection must not be carried into a child process.
        const auto storeHandle = openStore(file);
        SqliteSettingsStore& store = *storeHandle;
        const long long found = store.getInt("Batch", 0);
        // Every reported save is durable; the save under way when the kill came may have made it.
        ASSERT_GE(found, reported);
        // With 7 as the last report, 7 or 8 may be found, but not 9: the writer starts batch 9
        // only after it has reported 8.
        ASSERT_LE(found, reported + 1);
        unreportedSaves += found == reported + 1;
        for (int key = 1; key <= kBatchKeys; ++key) {
            const auto value = store.getString("Level-" + std::to_string(key));
            if (found == 0) {
                EXPECT_FALSE(value.has_value());
            } else {
                // All keys must come from the batch that "Batch" names. If it says 8 and one key
                // still holds its value from 7, the save was not applied as a whole.
                EXPECT_EQ(value, batchValue(key, found)) << "key " << key;
            }
        }
        EXPECT_EQ(store.getInt("Odd"),
                  found % 2 == 1 ? std::optional<long long>(found) : std::nullopt);
        seen = found;
    }
    EXPECT_GT(seen, 0) << "no save finished before any kill: the test checked nothing";
    RecordProperty("kills", kKills);
    RecordProperty("batches", static_cast<int>(seen));
    RecordProperty("killedBetweenCommitAndReport", unreportedSaves);
    EXPECT_TRUE(filesStartingWith(dir.path(), "settings.sqlite3.corrupt").empty());
}

}  // namespace
}  // namespace hm
