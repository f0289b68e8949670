/*
 * Declares the drag action for capsules. It supplies the base class with its ids and messages, and
 * takes drag points through applyPoints, which hands a complete pair to calculateCapsuleWithPoint
 * to reshape the graphic.
 */
#pragma once

#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"

// A capsule (rounded rectangle) filling the rectangle spanned by the drag.
class FActionDrawCapsule : public ShapeDrawingAction {
public:
    explicit FActionDrawCapsule(const std::shared_ptr<FPage>& page);

    [[nodiscard]] int getType() const override { return FActionType::action_drawcapsulerect; }
    [[nodiscard]] MessageIds messageIds() const override;
    void sendKIVDrawerMessage(int messageType) override;

    void calculateCapsuleWithPoint(QPointF start, QPointF end);

protected:
    void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) override;
};
