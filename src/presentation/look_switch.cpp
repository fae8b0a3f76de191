#include "presentation/look_switch.hpp"

#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "presentation/look.hpp"

namespace hm {

void LookSwitch::awake() {
    SettingsStore* store = world().settings();
    // Anything but a stored 1 is the standard look: a damaged value must not lock a player
    // out of the look they know.
    const bool on = store && store->getInt(kColourBlindLookKey, 0) == 1;
    setColourBlindLook(world(), on);
    setUiScale(world(),
               store ? validUiScale(store->getInt(kUiScaleKey, kUiScaleDefault)) : kUiScaleDefault);
}

const MessageTable* LookSwitch::messages() const {
    static const MessageTable table = MessageTable::of<LookSwitch>(
        {{"SetColourBlind", &LookSwitch::SetColourBlind}, {"SetUiScale", &LookSwitch::SetUiScale}});
    return &table;
}

void LookSwitch::SetColourBlind(int on) {
    const bool value = on != 0;
    setColourBlindLook(world(), value);
    if (SettingsStore* store = world().settings()) {
        store->setInt(kColourBlindLookKey, value ? 1 : 0);
        store->save();
    }
}

void LookSwitch::SetUiScale(int percent) {
    setUiScale(world(), percent);
    if (SettingsStore* store = world().settings()) {
        store->setInt(kUiScaleKey, uiScale(world()));
        store->save();
    }
}

}  // namespace hm
