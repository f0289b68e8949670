#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A pentagon regular on screen, vertex 0 at the start point; only the drag's length counts.
class FActionDrawPentagon : public ShapeDrawingAction {
public:
    explicit FActionDrawPentagon(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawpentagon; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    void calculatePentagonWithPoint(QPointF start, QPointF end);
    [[nodiscard]] static double distance(QPointF a, QPointF b);

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
