#pragma once

#include <map>
#include <string>

#include "platform/behaviour.hpp"

namespace hm {

// Every sound is a named request to this object. Until the mixer is wired in, requests are
// counted, which is also what the tests listen to.
class SoundManager : public Behaviour {
public:
    const MessageTable* messages() const override;
    int count(const std::string& request) const;
    void clearCounts() { counts_.clear(); }

private:
    std::map<std::string, int> counts_;
};

}  // namespace hm
