/*
 * Tests key names and scripted key presses without a game session. Names are turned into keys and
 * back, then a script is run on a headless host while a behaviour writes down the names of the
 * keys that went down on each frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_names.hpp"
#include "platform/clipboard.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/window_control.hpp"
#include "platform/world.hpp"

using namespace hm;
using namespace hm::test;

namespace {

struct KeyRecorder : Behaviour {
    std::vector<std::vector<std::string>>* seen = nullptr;
    void update() override { seen->push_back(pressed(world().input())); }
};

TEST(Keys, NamesReadBackInEitherCaseAndUnknownNamesAreRefused) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        // A full round trip over the key range, so a key added without a readable name fails here.
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_EQ(keyFromName("space"), Key::Space);
    EXPECT_EQ(keyFromName("f11"), Key::F11);
    EXPECT_EQ(keyFromName("Esc"), Key::Escape);
    // Near misses matter most: "Spac" and "F1" are beginnings of valid names and "Spaces" runs
    // past one, so matching has to be on the whole name.
    for (const char* bad : {"", "Spac", "Spaces", "A", "3", "F1", "Ctrl", "{"})
        EXPECT_EQ(keyFromName(bad), std::nullopt) << bad;
}

TEST(Keys, HeadlessScriptPressesKeysOnTheirFramesWithTheirModifiers) {
    World world;
    std::vector<std::vector<std::string>> seen;
    world.scene().instantiate(
        Template{"recorder", [&seen](GameObject& o) { o.add<KeyRecorder>().seen = &seen; }});
    HeadlessHost host(world);
    host.key(1, Key::Z, {.ctrl = true});
    host.key(1, Key::Space);
    host.key(3, Key::Z, {.ctrl = true, .shift = true});
    // A Return given as a pointer event must also show up as the Return key.
    host.add({2, PointerEvent::Kind::Return, {}});
    host.stepFrames(5);
    // Space comes before Ctrl+Z although it was added second, because pressed() walks the keys in
    // their own order, not in script order.
    const std::vector<std::vector<std::string>> expected = {
        {}, {"Space", "Ctrl+Z"}, {"Return"}, {"Ctrl+Shift+Z"}, {}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(world.input().returnWentDown) << "edges end with their frame";
}

}  // namespace
