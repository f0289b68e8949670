#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic.h"

class FGraphicDashLine;
class FGraphicSelected;

// The lasso of the select tool: while the user draws a free loop it catches the graphics that the
// loop crosses or encloses and draws the loop as a dashed line; afterwards it keeps the selection
// and its frame. Local and transient: never filed in a history, never sent to the peers.
class FActionSelect : public FAction {
public:
    explicit FActionSelect(const std::shared_ptr<FPage>& page);

    // Graphics that may still be caught: the visible graphics at the start, minus those caught.
    QList<FGraphicPtr> candidates;
    // The selection, in the order caught.
    QList<FGraphicPtr> selectedList;
    std::shared_ptr<FGraphicDashLine> lassoLine;
    // The loop as drawn (winding fill), for the final containment test.
    QPainterPath lassoPath;
    // Points received since the last drawer update.
    QList<QPointF> pendingPoints;
    std::optional<QPointF> lastPoint;
    std::shared_ptr<FGraphicSelected> selectedUI;
    // The latest points fed to the smoothing of the drawn loop.
    QList<QPointF> smoothingWindow;

    [[nodiscard]] int getType() const override { return FActionType::action_select; }

    // Lifts the selection to the front for the time of the selection and shows the frame; needs
    // a painter.
    void selected();
    // Puts the selection back in its z order and hides the frame. The z order is restored
    // whenever selected() lifted it, even when the page has lost its painter meanwhile, so a
    // selection left while off screen does not leave the graphics on top for good.
    void unSelect();
    void setSelectedUI(const std::shared_ptr<FGraphicSelected>& frame);
    // noPoint when no visible selected graphic is anything but a text, else normal.
    void checkSelectUIType();
    // The frame's hit code for the point, -1 without a frame.
    [[nodiscard]] int checkTransformState(QPointF p) const;

    // The test at the start point: catches the rearmost graphic under it. Always false.
    bool checkPointSelected(QPointF a, QPointF b);
    // The test of each lasso segment: catches what it crosses and hides their name labels.
    // Always false.
    bool checkLineSelected(QPointF a, QPointF b);
    // Catches every candidate the closed loop holds a vertex of.
    void finalizeSelection();

    // Moving average over three neighbours (two at the ends).
    [[nodiscard]] static QList<QPointF> movingAverage(const QList<QPointF>& points);

    std::optional<DirtyRect> updateDoing() override;
    std::optional<DirtyRect> updateEnd() override;

    [[nodiscard]] bool isLifted() const { return lifted; }

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;

private:
    void post(int type);
    bool lifted = false;
};
