#include "painter/f_action_drawer/f_action_trace_drawer.h"

#include "graphic/f_graphic.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

namespace {

void logStep(const char* step, bool repaint) {
    WbLog::log(QStringLiteral("---f 处理draw trace 消息: ") + QString::fromLatin1(step) +
               (repaint ? QStringLiteral(" 触发重绘") : QString()));
}

}  // namespace

FActionTraceDrawer::FActionTraceDrawer(FWhiteBoardPainter* painter) : FActionNormalDrawer(painter) {
    using T = KIVDrawerMessageType;
    handledTypes.insert(handledTypes.end(),
                        {T::drawtrace_start, T::drawtrace_drawing, T::drawtrace_end, T::drawtrace_undo,
                         T::drawtrace_redo, T::drawtrace_namelabel_add});
}

void FActionTraceDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    Traces traces;
    if (const auto* list = dynamic_cast<const KIVDrawerDrawTraceMsg*>(message.get())) {
        for (const auto& action : list->actions) {
            if (auto trace = std::dynamic_pointer_cast<FActionDrawTrace>(action)) {
                traces.push_back(std::move(trace));
            }
        }
    } else if (auto trace = std::dynamic_pointer_cast<FActionDrawTrace>(message->getAction())) {
        traces.push_back(std::move(trace));
    }
    if (traces.empty()) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::drawtrace_drawing:
            logStep("doing", false);
            doingWithDrawTraceMessage(traces);
            break;
        case KIVDrawerMessageType::drawtrace_end:
            logStep("end", false);
            doingWithDrawTraceEnd(traces);
            break;
        case KIVDrawerMessageType::drawtrace_undo:
            logStep("undo", false);
            doingWithDrawTraceUndo(traces);
            break;
        case KIVDrawerMessageType::drawtrace_redo:
            logStep("redo", false);
            doingWithDrawTraceRedo(traces);
            break;
        case KIVDrawerMessageType::drawtrace_namelabel_add:
            logStep("namelabel", false);
            doingWithTraceDrawADDNameLabelMessage(traces);
            break;
        default:
            // drawtrace_start: the stroke has nothing to show before its first points.
            break;
    }
}

void FActionTraceDrawer::doingWithDrawTraceMessage(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    std::vector<DirtyRect> areas;
    for (const auto& trace : traces) {
        if (const auto area = trace->updateDoing()) {
            areas.push_back(*area);
        } else {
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
    postRects(std::move(areas), FDrawerType::doing, first->graphic, false, nameLabelsOf(page),
              inProgressListOf(page), page);
}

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
        recordIntoContent({first->graphic});
    }
    logStep("end", true);
    postRects(std::move(areas), FDrawerType::end, first->graphic, false, nameLabelsOf(page),
              inProgressListOf(page), page);
}

void FActionTraceDrawer::doingWithDrawTraceUndo(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    if (const auto area = first->updateUndo()) {
        logStep("undo", true);
        postRect(*area, FDrawerType::undo, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page),
                 page);
    }
}

void FActionTraceDrawer::doingWithDrawTraceRedo(const Traces& traces) {
    const auto& first = traces.front();
    const auto page = first->getPage();
    // No live graphic and no direct recording: the repaint rebuilds the content from the drawing list,
    // so the stroke comes back at its own place in the z order, under what was drawn over it.
    if (const auto area = first->updateRedo()) {
        logStep("redo", true);
        postRect(*area, FDrawerType::redo, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page),
                 page);
    }
}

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
    postRects(std::move(areas), FDrawerType::addName, nullptr, false, nameLabelsOf(page),
              FRedrawModel::emptyList(), page);
}
