#pragma once

#include <QPointF>
#include <glm/mat4x4.hpp>
#include <map>
#include <memory>

#include "action/f_action_transform_graphic.h"
#include "gesture/pointer_event.h"

class FGestureSelect;

// The pointer while a selection exists: a press inside the frame starts one transform action, the
// moves feed it (move, scale by a handle, rotate by the knob), the up ends it.
class FSelectedTouchProcess {
public:
    explicit FSelectedTouchProcess(FGestureSelect& parent);

    FGestureSelect& parent;
    std::shared_ptr<FActionTransformGraphic> transformAction;
    std::map<int, QPointF> lastPositions;
    glm::dmat4 matrix{1.0};
    int rotatePointer = -1;
    int transformState = -1;

    // A frame narrower or lower than this is never shrunk further along that axis.
    static constexpr double kMinAxis = 10.0;

    bool onTouchDown(const PointerEvent& event);
    bool onTouchMove(const PointerEvent& event);
    bool onTouchUp();
    void stop();
    void initPoints();
    // matrix = translate(px, py) * scale(sx, sy, sx) * translate(-px, -py).
    void _postScale(glm::dmat4& m, const char* label, double sx, double sy, double px, double py);

private:
    // One scale step of a handle drag from q to p; false when skipped.
    bool scaleStep(QPointF q, QPointF p);
};
