#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A rhombus with its top vertex at the start point and its bottom vertex at the end point's height.
class FActionDrawRhombus : public ShapeDrawingAction {
public:
    explicit FActionDrawRhombus(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawrhombus; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    void calculateRectWithPoint(QPointF start, QPointF end);

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
