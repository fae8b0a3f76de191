/*
 * Maps layer names to their places in kDrawLayers and back, giving any name outside the list the
 * place of "Default", which is 1.
 */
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

int drawLayerIndex(std::string_view name) {
    const int known = knownDrawLayer(name);
    return known >= 0 ? known : defaultLayerIndex();
}

const std::string& drawLayerName(int index) {
    // Built once, on the first call, so the returned reference stays valid afterwards. The index
    // must be 0 to 5.
    static const auto kNames = [] {
        std::array<std::string, kDrawLayers.size()> names;
        for (std::size_t i = 0; i < kDrawLayers.size(); ++i) names[i] = kDrawLayers[i];
        return names;
    }();
    return kNames[static_cast<std::size_t>(index)];
}

}  // namespace hm
