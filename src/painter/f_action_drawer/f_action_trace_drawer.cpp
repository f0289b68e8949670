/*
 * Draws freehand strokes, which can arrive singly or as a batch in one message. doingWithMessage
 * collects the trace actions into a list, finds the row of the message id in the step table and
 * runs its step. Strokes in progress are painted from the page's in-progress list with the name
 * labels over them. At the end the stroke is recorded into the content picture, while undo and
 * redo rebuild that picture from the drawing list.
 */
#include "painter/f_action_drawer/f_action_trace_drawer.h"

#include "graphic/f_graphic.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

namespace {

// Called with false when a step begins and with true just before it posts a repaint; a step logged
// only once therefore had nothing to repaint.
void logStep(const char* step, bool repaint) {
    WbLog::log(QStringLiteral("---f 处理draw trace 消息: ") + QString::fromLatin1(step) +
               (repaint ? QStringLiteral(" 触发重绘") : QString()));
}

}  // namespace

// The single source for the claimed ids and for their dispatch, so a new row takes effect in both.
// It is built once, on first use, and shared by all trace drawers.
const std::vector<FActionTraceDrawer::Step>& FActionTraceDrawer::steps() {
    using T = KIVDrawerMessageType;
    using D = FActionTraceDrawer;
    // drawtrace_start is claimed only: the stroke has nothing to show before its first points.
    static const std::vector<Step> table = {
        {T::drawtrace_start},
        {T::drawtrace_drawing, "doing", &D::doingWithDrawTraceMessage},
        {T::drawtrace_end, "end", &D::doingWithDrawTraceEnd},
        {T::drawtrace_undo, "undo", &D::doingWithDrawTraceUndo},
        {T::drawtrace_redo, "redo", &D::doingWithDrawTraceRedo},
        {T::drawtrace_namelabel_add, "namelabel", &D::doingWithTraceDrawADDNameLabelMessage},
    };
    return table;
}

FActionTraceDrawer::FActionTraceDrawer(DrawerContext* painter) : FActionNormalDrawer(painter) {
    // Rows without a step are claimed too, so drawtrace_start counts as handled by this drawer.
    for (const Step& step : steps()) handledTypes.push_back(step.id);
}

void FActionTraceDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    Traces traces;
    // A batch message is recognised by its type and read from its action list; for any other
    // message the single action is used.
    if (const auto* list = dynamic_cast<const KIVDrawerDrawTraceMsg*>(message.get())) {
        for (const auto& action : list->actions) {
            // Actions that are not traces, null ones included, are left out without stopping the
            // rest of the batch.
            if (auto trace = std::dynamic_pointer_cast<FActionDrawTrace>(action)) {
                traces.push_back(std::move(trace));
            }
        }
    } else if (auto trace = std::dynamic_pointer_cast<FActionDrawTrace>(message->getAction())) {
        traces.push_back(std::move(trace));
    }
    // From here on the list has at least one trace, and the steps rely on that when they call
    // front().
    if (traces.empty()) {
        return;
    }
    for (const Step& step : steps()) {
        if (step.id != message->messageType) continue;
        // A claimed-only row has no step, so it ends here without a log line.
        if (step.run) {
            logStep(step.log, false);
            (this->*step.run)(traces);
        }
        // Ids are taken to be unique in the table: the first matching row ends the search.
        return;
    }
}

// Updates every trace of the batch but posts one task. The page comes from the first trace, so a
// batch must hold strokes of one page. Three strokes with an area each and two visible labels, one
// of them never laid out, give four areas.
void FActionTraceDrawer::doingWithDrawTraceMessage(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    std::vector<DirtyRect> areas;
    for (const auto& trace : traces) {
        if (const auto area = trace->updateDoing()) {
            areas.push_back(*area);
        } else {
            // A trace without an area is logged and skipped; the others are still repainted.
            WbLog::log("doingWithDrawTraceMessage 没有 rectf!!!");
        }
    }
    // The labels are painted over the strokes in progress. A hidden label shows nothing, so it gives no
    // reason to repaint; a label never laid out has the zero bound.
    for (const DirtyRect& bound : visibleLabelBounds(page)) {
        if (!bound.isZero()) {
            areas.push_back(bound);
        }
    }
    if (areas.empty()) {
        return;
    }
    logStep("doing", true);
    // Only the first stroke is handed over as the live graphic; the list of graphics in progress
    // is what brings in the others.
    postRects(std::move(areas), {.drawerType = FDrawerType::doing,
                                 .liveGraphic = first->graphic,
                                 .overlayGraphics = nameLabelsOf(page),
                                 .graphics = inProgressListOf(page),
                                 .page = page});
}

// Ends the first trace only. Visible labels alone are enough for a repaint, so the stroke is
// recorded even when updateEnd returns no area, provided a label has a bound.
void FActionTraceDrawer::doingWithDrawTraceEnd(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    const auto area = first->updateEnd();
    std::vector<DirtyRect> areas;
    for (const DirtyRect& bound : visibleLabelBounds(page)) {
        if (!bound.isZero()) {
            areas.push_back(bound);
        }
    }
    if (area) {
        areas.push_back(*area);
    }
    if (areas.empty()) {
        return;
    }
    // Only the stroke joins the content picture; the labels stay overlays until they expire.
    if (first->graphic) {
        // Recorded before the task is posted, so the stroke has been handed to the content picture
        // by the time the repaint is requested.
        recordIntoContent({first->graphic});
    }
    logStep("end", true);
    postRects(std::move(areas), {.drawerType = FDrawerType::end,
                                 .liveGraphic = first->graphic,
                                 .overlayGraphics = nameLabelsOf(page),
                                 .graphics = inProgressListOf(page),
                                 .page = page});
}

void FActionTraceDrawer::doingWithDrawTraceUndo(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    // Undo acts on the first trace alone, and without an area nothing is posted.
    if (const auto area = first->updateUndo()) {
        logStep("undo", true);
        // The drawing list is passed instead of the in-progress list, since an undone stroke must
        // vanish from the content picture itself.
        postRect(*area, {.drawerType = FDrawerType::undo, .graphics = drawingListOf(page), .page = page});
    }
}

void FActionTraceDrawer::doingWithDrawTraceRedo(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    // No live graphic and no direct recording: the repaint rebuilds the content from the drawing list,
    // so the stroke comes back at its own place in the z order, under what was drawn over it.
    if (const auto area = first->updateRedo()) {
        logStep("redo", true);
        postRect(*area, {.drawerType = FDrawerType::redo, .graphics = drawingListOf(page), .page = page});
    }
}

// Collects the label bound of each trace that has a label; two traces with one label between them
// give one area. Unlike the doing and end steps it looks at the traces' own labels and does not
// test their visibility.
void FActionTraceDrawer::doingWithTraceDrawADDNameLabelMessage(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    std::vector<DirtyRect> areas;
    for (const auto& trace : traces) {
        if (trace->nameLabel) {
            areas.push_back(trace->nameLabel->getBound());
        }
    }
    if (areas.empty()) {
        return;
    }
    logStep("addName", true);
    // The task carries neither a live graphic nor a graphics list: only the overlay labels are
    // new.
    postRects(std::move(areas),
              {.drawerType = FDrawerType::addName, .overlayGraphics = nameLabelsOf(page), .page = page});
}
