#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "gesture/collision_calculator_executor4_object.h"
#include "graphic/f_graphic.h"
#include "platform/async_lock.h"

class FGraphicPathRect;
class FGraphicRoundRect;

// The rectangular eraser. While the pointer moves it lays eraser rectangles along the path and
// hands them to four hit-testing workers (three over the page's traces, one over its other
// graphics), which hide the local user's graphics they touch at once; when the stroke ends it
// gathers the hits for the history, so undo shows them again and redo hides them again. It
// erases whole graphics, never cuts a stroke.
class FActionRectErasure : public FAction {
public:
    using Worker = CollisionCalculatorExecutor4Object;

    explicit FActionRectErasure(const std::shared_ptr<FPage>& page);
    ~FActionRectErasure() override;

    // The outline that follows the pointer.
    std::shared_ptr<FGraphicRoundRect> eraserCursor;
    int eraserHeight = 50;
    int eraserWidth = 70;
    // Graphics the erasure adds to the page: filled only from a peer's record.
    QList<FGraphicPtr> createdGraphics;
    // Graphics the erasure hides, name labels included.
    QList<FGraphicPtr> erasedGraphics;
    // Collects every eraser rectangle for the drawers.
    std::shared_ptr<FGraphicPathRect> erasedArea;
    // Rectangles not yet handed to the workers.
    QList<DirtyRect> eraserRects;
    std::unique_ptr<Worker> traceExecutorA;
    std::unique_ptr<Worker> traceExecutorB;
    std::unique_ptr<Worker> traceExecutorC;
    // Made by constructGraphics and shared with the workers as they are; none before the start and
    // once the hits are gathered.
    Worker::SharedTracePoints traceGroupB;
    Worker::SharedTracePoints traceGroupC;
    Worker::SharedTracePoints traceGroupA;
    std::unique_ptr<Worker> shapeExecutor;
    // The visible lines, arrows, shapes and texts at the start.
    Worker::SharedGraphics shapeGraphics;
    // Accepted eraser centres since the last doing update, drawer pixels.
    QList<QPointF> eraserPoints;
    std::optional<DirtyRect> dirtyTotal;
    std::optional<QPointF> lastEraserPoint;
    AsyncLock actionLock;

    // Centres closer than this to the last accepted one are dropped.
    static constexpr double kMinStep = 5.0;

    [[nodiscard]] int getType() const override { return FActionType::action_recterasure; }

    // Whole pixels: the fractions are dropped.
    void setErasureSize(double width, double height);
    // Spreads the page's visible graphics over the trace groups and the shape list.
    void constructGraphics();

    std::optional<DirtyRect> updateStart() override;
    std::optional<DirtyRect> updateDoing() override;
    std::optional<DirtyRect> updateEnd() override;
    // Gathers what the workers hit (or what a peer's record named), drops the workers.
    std::optional<DirtyRect> updateRectErasure();
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;

    // The eraser rectangle centred on c.
    [[nodiscard]] DirtyRect eraserRectAt(QPointF c) const;

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    void sendKIVDrawerMessage(int type);
    [[nodiscard]] static QPointF toCanvas(QPointF windowPoint);
    [[nodiscard]] DirtyRect cursorRect() const;
    void forEachWorker(const std::function<void(Worker&)>& fn);
    [[nodiscard]] std::optional<DirtyRect> showLists(bool createdVisible, bool erasedVisible);
};
