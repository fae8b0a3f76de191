#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hm {

class World;

// Opens an address outside the game (a store page); nothing is returned or awaited.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual void open(const std::string& url) = 0;
};

// The desktop's: starts xdg-open with the address as its only argument, straight from an
// argument vector (no shell ever sees the address), and does not wait for it.
class XdgLinkOpener : public LinkOpener {
  public:
    void open(const std::string& url) override;
};

// Per world: the opener the platform gives (none headless) and every request made, in order.
struct LinkService {
    LinkOpener* opener = nullptr;
    std::vector<std::string> requests;
};

// Records the request and hands it to the world's opener, if it has one.
void openLink(World& world, const std::string& url);

// The two store links, built only from settings that pass a strict pattern: a publisher name
// of letters, digits, spaces, dots, hyphens and underscores (1 to 64), an application id of
// dot-separated identifiers (like com.example.game). "" when the setting fails the pattern.
std::string publisherSearchLink(std::string_view publisher);
std::string appDetailsLink(std::string_view appId);

}  // namespace hm
