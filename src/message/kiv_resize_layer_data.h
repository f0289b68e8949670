#pragma once

// Payload of resize_layer.
struct KIVResizeLayerData {
    double xRatio = 1.0;
    double yRatio = 1.0;
};
