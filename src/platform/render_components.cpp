#include "platform/render_components.hpp"

#include <string_view>

namespace hm {

namespace {

constexpr bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr int defaultLayerIndex() {
    for (std::size_t i = 0; i < kDrawLayers.size(); ++i)
        if (sameName(kDrawLayers[i], "Default")) return static_cast<int>(i);
    return 0;
}

}  // namespace

int drawLayerIndex(const std::string& name) {
    // Every drawn piece made names its layer: compared as views, the lengths sort out most.
    static constexpr auto kNames = [] {
        std::array<std::string_view, kDrawLayers.size()> names{};
        for (std::size_t i = 0; i < kDrawLayers.size(); ++i) names[i] = kDrawLayers[i];
        return names;
    }();
    const std::string_view n = name;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (n == kNames[i]) return static_cast<int>(i);
    return defaultLayerIndex();
}

}  // namespace hm
