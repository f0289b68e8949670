#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A circle whose diameter is the drag.
class FActionDrawCircle : public ShapeDrawingAction {
public:
    explicit FActionDrawCircle(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawcircle; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    // The two points are the ends of a diameter; the radius is in units of the shorter drawer side.
    void _calcualteCircleWithPoint(QPointF a, QPointF b);
    // Cancelling hides the circle as an undo does.
    std::optional<DirtyRect> updateInvalidate() override;

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
