#include "platform/render_components.hpp"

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
    for (std::size_t i = 0; i < kDrawLayers.size(); ++i)
        if (name == kDrawLayers[i]) return static_cast<int>(i);
    return defaultLayerIndex();
}

}  // namespace hm
