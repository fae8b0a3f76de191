#pragma once

#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace hm {

// Records the named messages sent in a scene while it lives, in the order sent.
class MessageTap {
  public:
    explicit MessageTap(Scene& scene) : scene_(&scene) {
        id_ = scene.addTap([this](const SentMessage& m) { sent_.push_back(m); });
    }
    ~MessageTap() { scene_->removeTap(id_); }
    MessageTap(const MessageTap&) = delete;
    MessageTap& operator=(const MessageTap&) = delete;

    const std::vector<SentMessage>& sent() const { return sent_; }
    void clear() { sent_.clear(); }
    // The names alone, in order; only those sent to objects of that name when one is given.
    std::vector<std::string> names(const std::string& targetName = "") const {
        std::vector<std::string> out;
        for (const auto& m : sent_)
            if (targetName.empty() || m.targetName == targetName) out.push_back(m.message);
        return out;
    }

  private:
    Scene* scene_;
    int id_ = 0;
    std::vector<SentMessage> sent_;
};

}  // namespace hm
