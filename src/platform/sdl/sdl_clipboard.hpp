#pragma once

#include "platform/clipboard.hpp"

namespace hm {

// The desktop's clipboard through SDL (needs the video subsystem, which a window has started).
class SdlClipboard : public Clipboard {
  public:
    std::optional<std::string> text() override;
    bool setText(std::string_view text) override;
};

}  // namespace hm
