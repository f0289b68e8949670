#pragma once

#include <QPointF>
#include <vector>
#include <memory>
#include <optional>

#include "action/shape_drawing_action.h"
#include "gesture/f_gesture_erasure_by_back_hand.h"
#include "gesture/f_gesture_trace.h"
#include "gesture/f_gesture_transform_all.h"
#include "platform/json_qstring.h"

class FGraphic;

// What the ten dragged-shape gestures share: a down files the graphic and starts its action, the
// moves feed the drag point, and an up, a further down or stop() keeps the shape or drops it when
// it came out below the member's minimum size.
class DragShapeGesture : public FGestureTrace {
public:
    // How the moves feed the action.
    enum class Feed {
        endEveryMove,       // {"end": p} on every move (line, arrow)
        startEndEveryMove,  // {"start": down point, "end": p} on every move (capsule family)
        endAfterArming,     // the first move only arms, then {"end": p} (circle, rect, pentagon)
        trackedAfterArming, // as endAfterArming, for the down's pointer only (triangle)
    };

    DragShapeGesture(int actionCode, int graphicType, Feed feed, bool logsState);

    std::shared_ptr<ShapeDrawingAction> currentAction;
    ordered_json attributes = ordered_json::object();
    std::optional<QPointF> startPoint;
    int state = 0;
    int trackedPointer = -1;
    std::shared_ptr<FGestureErasureByBackHand> gestureErasureByBackHand;
    std::shared_ptr<FGestureTransformAll> gestureTransformAll;

    const int actionCode;
    const int graphicType;
    const Feed feed;

    bool onTouchEvent(const PointerEvent& event, QObject* context) override;
    void start() override;
    void stop() override;

    // Finishes a held action, then files a new graphic and starts its action at the down.
    void startDrawAction(const PointerEvent& down);
    // Applies the minimum-size rule to the held action; true when none is held afterwards.
    bool checkToInvalidateAction();
    // The member's size test, on the graphic brought up to the latest drag point.
    [[nodiscard]] virtual bool isTooSmall(FGraphic& graphic) const = 0;

protected:
    // The member's own attribute entries; the closed shapes give their fill style.
    virtual void writeAttributes(ordered_json& map) const;

private:
    // As on an up: size test, invalidate or end, then back to idle.
    void finishAction();
    void disablePlaceholders();
    bool logsState_;
};

// Sizes of a shape's outline in drawer pixels, for the minimum-size rules.
namespace ShapeSizes {
// Strictly below the bound, allowing for the rounding of the pixel -> relative -> pixel round trip,
// so a shape drawn exactly at the bound is kept.
[[nodiscard]] inline bool below(double value, double bound) { return value < bound - 1e-9; }
// Sides between consecutive vertices (relative units), the last joined to the first; a vertex
// (x, y) counts as (x * sx, y * sy).
[[nodiscard]] std::vector<double> sides(const std::vector<QPointF>& vertices, double sx, double sy);
[[nodiscard]] double perimeter(const std::vector<QPointF>& vertices, double sx, double sy);
// Any side of a polygon under `minSide` or its outline under `minPerimeter`, vertices measured by
// the drawer width and height; true for a graphic that is not a polygon.
[[nodiscard]] bool sidesOrPerimeterBelow(FGraphic& graphic, double minSide, double minPerimeter);
// Drawer width and height of this moment.
[[nodiscard]] double drawerW();
[[nodiscard]] double drawerH();
}  // namespace ShapeSizes
