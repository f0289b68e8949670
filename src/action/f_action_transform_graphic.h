#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>

#include <glm/mat4x4.hpp>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "action/f_auto_change_graphic_frame_interface.h"
#include "gesture/transform_type.h"
#include "graphic/f_graphic.h"

class FGraphicSelected;

// Moves, scales or rotates a selection while its frame is dragged; undone with the inverse of the
// whole transform, redone with the transform, re-fitted after a canvas size change. Text graphics
// are only ever moved.
class FActionTransformGraphic : public FAction, public FAutoChangeGraphicFrameInterface {
public:
    explicit FActionTransformGraphic(const std::shared_ptr<FPage>& page);

    std::shared_ptr<FGraphicSelected> selectedUI;
    std::optional<DirtyRect> startDirtyRect;
    std::optional<DirtyRect> lastDirtyRect;
    glm::dmat4 deltaMatrix{1.0};
    std::optional<glm::dmat4> totalMatrix;
    glm::dmat4 relativeMatrix{1.0};
    QList<FGraphicPtr> graphics;
    TransformType transType = TransformType::none;
    QSizeF boardSize;
    // Whether the transform currently sits on the graphics (applied by a drawer step or a replay,
    // not undone). Undo and redo only act when it says so, and the canvas re-fit applies only an
    // applied transform, so nothing is ever applied twice and an undone move never comes back.
    bool applied = false;

    [[nodiscard]] int getType() const override { return FActionType::action_transformgraphic; }

    void setSelectedUI(const std::shared_ptr<FGraphic>& frame);
    [[nodiscard]] QPointF getCenter() const;
    void setTransformMatrix(const glm::dmat4& matrix);
    void makeAbsoluteTransformMatrix();
    void makeRelativeTransformMatrix();
    void transform4Async();

    void resetTransformState() override;
    void updateFrame4CanvasSizeChanged() override;
    // totalMatrix in the pixels of the canvas as it is now, from relativeMatrix.
    void followCanvasSize() override;

    std::optional<DirtyRect> updateStart() override;
    std::optional<DirtyRect> updateDoing() override;
    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;
    std::optional<DirtyRect> updateInvalidate() override;

    // The canvas size W x H by which the matrices convert (see boardSize).
    [[nodiscard]] QSizeF canvasSize() const;
    // Whether a matrix step leaves this graphic alone: texts are not scaled or rotated.
    [[nodiscard]] bool skipsGraphic(const FGraphic& g) const;
    // A matrix the graphics can take: finite, and not collapsing the plane (so it can be undone).
    [[nodiscard]] static bool isUsableMatrix(const glm::dmat4& m);

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    void post(int type);

    [[nodiscard]] std::optional<DirtyRect> applyToGraphics(const glm::dmat4& m, bool bake);
};
