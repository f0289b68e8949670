#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "platform/async_lock.h"

// A freehand stroke. The input side thins out the pointer moves, gives them a pressure and
// queues them; the trace drawer drains the queue into the pen and repaints what changed. On
// pointer-up the stroke is finished and filed as a finished trace.
class FActionDrawTrace : public FAction {
public:
    explicit FActionDrawTrace(const std::shared_ptr<FPage>& page);

    FGraphicTracePtr graphic;
    // The author's name label: made hidden at a local start (it holds the author's label slot)
    // and shown at the end; a peer's is shown on arrival.
    FGraphicNameLabelPtr nameLabel;

    // What only a stroke being drawn here needs. Made by the first input step and dropped once the
    // drawer has finished the stroke: a history holds thousands of finished strokes, and a record
    // never needs it.
    struct LiveInput {
        std::optional<PenPoint> endPenPoint;
        // A clone of the last point the filter kept.
        std::optional<PenPoint> lastPenPoint;
        // Kept points the pen has not drawn yet; guarded by actionLock.
        QList<PenPoint> pendingPoints;
        AsyncLock actionLock;
    };
    std::unique_ptr<LiveInput> live;
    LiveInput& liveInput();

    [[nodiscard]] int getType() const override { return FActionType::action_drawtrace; }

    std::optional<DirtyRect> updateDoing() override;
    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;
    std::optional<DirtyRect> updateInvalidate() override;
    void release() override;

    // The fountain pen's pressure from the speed since the last kept point; false when the move
    // is too short and quick to judge (the caller keeps the last pressure).
    bool calculatePressure(PenPoint& p);
    void sendKIVDrawerMessage(int type);

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    // The pressure a kept point gets from the last kept one.
    void applyPressure(PenPoint& p);
    [[nodiscard]] std::optional<DirtyRect> graphicArea() const;
    // A label for the author at `start` (relative units), aimed at the graphic; false when none
    // may be made.
    bool makeNameLabel(QPointF start, bool visible);
};

using FActionDrawTracePtr = std::shared_ptr<FActionDrawTrace>;
