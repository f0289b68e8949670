#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "action/f_auto_change_graphic_frame_interface.h"
#include "graphic/f_graphic.h"
#include "graphic/heap_matrix.h"

// Adds clones of graphics, shifted by an offset; re-fits the copies after a canvas size change.
class FActionCopy : public FAction, public FAutoChangeGraphicFrameInterface {
public:
    explicit FActionCopy(const std::shared_ptr<FPage>& page);

    QList<FGraphicPtr> copies;
    // The copies' shift from their sources, as fractions of the drawer size.
    QPointF offsetRatio{-1, -1};
    QSizeF boardSize;

    [[nodiscard]] int getType() const override { return FActionType::action_copy; }

    // Clones the sources into `copies` (the author's) and files them on the page. When no source
    // gives a clone the action leaves the history again: it would be an undo step doing nothing.
    void setCopyList(const QList<FGraphicPtr>& sources);
    // Ready clones from a record: placed by the offset and filed.
    void justSetCopyList(const QList<FGraphicPtr>& clones);

    void release() override;
    void resetTransformState() override;
    void updateFrame4CanvasSizeChanged() override;

    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    // Per copy, the transform its source had when it was copied (size-independent form). The re-fit
    // after a canvas-size change rebuilds the copy from it: the source's own matrix is reset and
    // rebuilt by its own actions at that time, in an order that need not put them first.
    std::vector<HeapMatrix> sourceTransforms;
    void rememberSourceTransform(const FGraphic& clone);

    void postCopyEnd();
    void post(int type);
    [[nodiscard]] std::optional<DirtyRect> area() const;
};
