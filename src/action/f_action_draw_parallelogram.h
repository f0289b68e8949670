#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A parallelogram leaning by a fifth of the drag's width, from the start to the end point.
class FActionDrawParallelogram : public ShapeDrawingAction {
public:
    explicit FActionDrawParallelogram(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawparallelogram; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    void calculateRectWithPoint(QPointF start, QPointF end);

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
