#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/object_ref.hpp"

namespace hm {

// The play panel around the board. For now it shows the bar set that matches the level's
// number of collectors; the run buttons and results panel join it later.
class PlayMenu : public Behaviour {
public:
    ObjectRef Bar1, Bar2, Bar3;
    std::vector<ObjectRef> collectors;

    const MessageTable* messages() const override {
        static const MessageTable table = MessageTable::of<PlayMenu>({{"Init", &PlayMenu::Init}});
        return &table;
    }
    void Init();
};

}  // namespace hm
