/*
 * Declares the drag action for straight lines, which supplies ids, messages and point handling to
 * the base class.
 */
#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A straight line dragged from its start to its end point.
class FActionDrawLine : public ShapeDrawingAction {
public:
    explicit FActionDrawLine(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawline; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

protected:
    // Answers no to the base class, unlike the other dragged shapes here, which leave its answer
    // as it is.
    [[nodiscard]] bool storesPointsOnStart() const override { return false; }
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
