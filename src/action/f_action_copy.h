#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <cstddef>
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
    ~FActionCopy() override;

    QList<FGraphicPtr> copies;
    // The copies' shift from their sources, as fractions of the drawer size.
    QPointF offsetRatio{-1, -1};
    QSizeF boardSize;

    [[nodiscard]] int getType() const override { return FActionType::action_copy; }

    // Clones the sources into `copies` (the author's) and files them on the page. When no source
    // gives a clone the action leaves the history again: it would be an undo step doing nothing.
    void setCopyList(const QList<FGraphicPtr>& sources);
    // A record's copies, by their copy gids in the record's order ("<source gid>_c_<suffix>").
    // Nothing is looked up or cloned here: fileCopyList does it, a part at a time if the caller
    // wishes, and the copies get the author the action has now.
    void justSetCopyList(std::vector<QString> copyGids);
    // Clones, places (by the offset) and files the record's copies still to come, in order, at
    // least one entry, until about the deadline; true when none is left. A sound record (a board's
    // own copy writes it) names each source once under a copy gid that no graphic on the page
    // holds: a source named again or a copy gid already on the page is left out before it is
    // cloned (one log line for the record), and so is a source this record filed itself.
    bool fileCopyList(std::chrono::steady_clock::time_point deadline);
    [[nodiscard]] bool hasCopiesToFile() const { return recordCopies != nullptr; }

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

    // A record's copies still to file (see justSetCopyList).
    struct RecordCopies;
    std::unique_ptr<RecordCopies> recordCopies;

    void postCopyEnd();
    void post(int type);
    [[nodiscard]] std::optional<DirtyRect> area() const;
};
