#pragma once

#include <cstdint>

namespace qf {

// The user's display choices, filled by the set-up step and handed to the graph through the
// stream's bindings.
struct DisplaySettings {
    int32_t samples = 0;   // multisampling: 0, 2 or 4
    int32_t width = 640;   // pixels
    int32_t height = 480;  // pixels
    int32_t quality = 2;   // 0 Poor, 1 Low, 2 Medium, 3 High, 4 Ultra
    bool fullScreen = false;
    float aspect = 4.0f / 3.0f;  // width / height
    bool msLinear = false;
    bool vertexTextures = true;  // the graphics system offers vertex texture units
};

}  // namespace qf
