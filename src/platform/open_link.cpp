/*
 * Builds store links from checked settings and passes addresses to the world's opener. The
 * patterns admit no character that would need escaping in a query except the space, which becomes
 * %20. A request is recorded before the opener is called, so it is kept even when there is no
 * opener.
 */
#include "platform/open_link.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/log.hpp"
#include "platform/world.hpp"

extern char** environ;

namespace hm {

namespace {

// Written as plain ranges because std::isalnum depends on the locale and is undefined for negative
// char values.
bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool validPublisher(std::string_view s) {
    if (s.empty() || s.size() > 64 || s.front() == ' ' || s.back() == ' ') return false;
    for (char c : s)
        if (!isAsciiAlnum(c) && c != ' ' && c != '.' && c != '-' && c != '_') return false;
    return true;
}

bool validAppId(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    int parts = 0;
    std::size_t start = 0;
    // The bound includes s.size() so that a trailing dot yields one more, empty part:
    // "com.example." is refused at its third part.
    while (start <= s.size()) {
        std::size_t dot = s.find('.', start);
        if (dot == std::string_view::npos) dot = s.size();
        const std::string_view part = s.substr(start, dot - start);
        if (part.empty() ||
            !((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z')))
            return false;
        for (char c : part)
            if (!isAsciiAlnum(c) && c != '_') return false;
        ++parts;
        start = dot + 1;
    }
    return parts >= 2;
}

}  // namespace

std::string publisherSearchLink(std::string_view publisher) {
    if (!validPublisher(publisher)) return "";
    std::string query;
    for (char c : publisher) query += c == ' ' ? std::string("%20") : std::string(1, c);
    return "https://play.google.com/store/search?q=pub:" + query + "&c=apps";
}

std::string appDetailsLink(std::string_view appId) {
    if (!validAppId(appId)) return "";
    return "https://play.google.com/store/apps/details?id=" + std::string(appId);
}

void openLink(World& world, const std::string& url) {
    LinkService& service = world.state<LinkService>();
    service.requests.push_back(url);
    if (service.opener) service.opener->open(url);
}

void XdgLinkOpener::open(const std::string& url) {
    std::string program = "xdg-open";
    // The argument vector takes pointers to non-const char, so the address is copied into a string
    // that lives through the spawn call.
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself, which is why rc is logged.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        debugLog("could not start xdg-open: error " + std::to_string(rc));
        return;
    }
    // Reaped off the main thread, so the game never waits for the browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace hm
