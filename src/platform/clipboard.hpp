#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hm {

class World;

// The system clipboard as text. A window host installs the desktop's; every other world gets a
// clipboard of its own in memory, so sharing works the same in tests and headless tools.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // The text on the clipboard; nothing when it holds no text (or cannot be read).
    virtual std::optional<std::string> text() = 0;
    // False when the text could not be put there.
    virtual bool setText(std::string_view text) = 0;
};

class MemoryClipboard : public Clipboard {
  public:
    std::optional<std::string> text() override { return text_; }
    bool setText(std::string_view t) override {
        text_ = std::string(t);
        return true;
    }

  private:
    std::optional<std::string> text_;
};

// The installed clipboard, else the world's own in-memory one.
Clipboard& clipboard(World& world);
// Null returns the world to its in-memory clipboard.
void setClipboard(World& world, Clipboard* clipboard);

}  // namespace hm
