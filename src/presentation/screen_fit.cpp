#include "presentation/screen_fit.hpp"

#include <algorithm>

#include "platform/camera.hpp"

namespace hm {

float fitHalfHeight(int width, int height) {
    const float byHeight = kBandHeight * 0.5f;
    if (width <= 0 || height <= 0) return byHeight;
    // Half the band's width, in units of screen height: a narrow screen must show more height
    // so that the whole width is on it.
    const float byWidth =
        kBandWidth * 0.5f * static_cast<float>(height) / static_cast<float>(width);
    return std::max(byHeight, byWidth);
}

void fitCamera(Camera& camera, int width, int height) {
    if (width > 0 && height > 0) {
        camera.screenWidth = width;
        camera.screenHeight = height;
    }
    camera.halfHeight = fitHalfHeight(width, height);
}

}  // namespace hm
