#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// The rectangle tool: a square with one corner at the start point, on the side of the end point,
// whose side is the longer pixel extent of the drag.
class FActionDrawRect : public ShapeDrawingAction {
public:
    explicit FActionDrawRect(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawrect; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    void calculateRectWithPoint(QPointF start, QPointF end);

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
