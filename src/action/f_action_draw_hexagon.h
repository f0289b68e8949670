#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A hexagon with one horizontal edge from the start point, as wide as the drag.
class FActionDrawHexagon : public ShapeDrawingAction {
public:
    explicit FActionDrawHexagon(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawequilateralhexagon; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    void calculateRectWithPoint(QPointF start, QPointF end);

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
