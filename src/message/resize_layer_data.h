#pragma once

// Payload of resize_layer.
struct ResizeLayerData {
    double xRatio = 1.0;
    double yRatio = 1.0;
};
