#include "action/f_action_draw_trace.h"

#include <algorithm>

#include "graphic/f_graphic_manager.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "message/drawer_message_sink.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

FActionDrawTrace::FActionDrawTrace(const std::shared_ptr<FPage>& p) : FAction(p) { sendToRemote = true; }

FActionDrawTrace::LiveInput& FActionDrawTrace::liveInput() {
    if (!live) live = std::make_unique<LiveInput>();
    return *live;
}

void FActionDrawTrace::sendKIVDrawerMessage(int type) {
    const auto p = getPage();
    if (!p || p->painter == nullptr) return;
    auto msg = std::make_shared<KIVDrawerDrawTraceMsg>(type, self());
    if (userInfo) msg->isRemote = userInfo->isRemoteMode;
    WbLog::log(QStringLiteral("---f send drawer trace message : type ") + KIVDrawerMessageType::nameOf(type));
    p->painter->requestDraw(msg);
}

void FActionDrawTrace::onStart(const FActionArg& arg) {
    const PenPoint* p = std::any_cast<PenPoint>(&arg);
    if (!p) return;
    // A record can give an action without its trace; there is then nothing to start.
    if (graphic) {
        graphic->inProgress = true;
        graphic->addPoint(*p);
        graphic->moveTo(*p);
    }
    sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_start);
    if (!userInfo || userInfo->isRemoteMode || userInfo->isCacheMsg || nameLabel) return;
    makeNameLabel(p->point, false);
}

bool FActionDrawTrace::makeNameLabel(QPointF start, bool visible) {
    auto label = FGraphicNameLabel::initialNameLabel(start, userInfo, getPage());
    if (!label) return false;
    if (graphic) label->targetGid = graphic->gid;
    label->visible = visible;
    nameLabel = label;
    return true;
}

bool FActionDrawTrace::calculatePressure(PenPoint& p) {
    if (!live) return true;
    std::optional<PenPoint>& lastPenPoint = live->lastPenPoint;
    if (!lastPenPoint || p.eventTime == 0 || lastPenPoint->eventTime == 0) return true;
    if (!lastPenPoint->pressure) lastPenPoint->pressure = 1.0;
    const double d = Utils::distanceOf(p.point, lastPenPoint->point);
    const double dt = static_cast<double>(p.eventTime - lastPenPoint->eventTime);
    if (d < 2.5 && dt < 5) return false;
    // A zero or negative interval gives an infinite or negative speed; the clamp bounds both,
    // but NaN (0 / 0 cannot happen here, d >= 2.5 when dt is 0) is kept out all the same.
    const double next = *lastPenPoint->pressure - (d * 1.5 / dt - 2.2) * 0.1;
    p.pressure = std::isnan(next) ? *lastPenPoint->pressure : std::clamp(next, 0.25, 0.8);
    return true;
}

void FActionDrawTrace::applyPressure(PenPoint& p) {
    if (!live || !live->lastPenPoint) return;
    const std::optional<PenPoint>& lastPenPoint = live->lastPenPoint;
    if (graphic && graphic->hasBezierPen()) {
        p.pressure = lastPenPoint->pressure;
    } else if (!calculatePressure(p)) {
        p.pressure = lastPenPoint->pressure;
    }
}

void FActionDrawTrace::onDoing(const FActionArg& arg) {
    const PenPoint* given = std::any_cast<PenPoint>(&arg);
    if (!given) return;
    PenPoint p = *given;
    LiveInput& in = liveInput();
    if (const std::optional<PenPoint>& lastPenPoint = in.lastPenPoint) {
        if (Utils::distanceOf(lastPenPoint->point, p.point) < 2.0) return;
        if (p.eventTime > 0 && p.eventTime - lastPenPoint->eventTime < 15) return;
        applyPressure(p);
    }
    in.lastPenPoint = p.clone();
    if (graphic) graphic->addPoint(p);
    in.actionLock.synchronized([&] { in.pendingPoints.append(p); });
    sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_drawing);
}

std::optional<DirtyRect> FActionDrawTrace::updateDoing() {
    std::optional<DirtyRect> running;
    if (!live) return running;  // finished: nothing is pending
    LiveInput& in = *live;
    in.actionLock.synchronized([&] {
        for (const PenPoint& point : in.pendingPoints) {
            if (!graphic) continue;
            DirtyRect r;
            Pen& pen = graphic->livePen();
            auto* bezier = dynamic_cast<NormalBezierPen*>(&pen);
            if (bezier && bezier->lastPoint) {
                r = bezier->lineTo(point).grown(graphic->basePenSize);
            } else {
                r = pen.moveTo(point);
            }
            running = running ? running->united(r) : r;
        }
        in.pendingPoints.clear();
    });
    if (!running) return std::nullopt;
    return running->grown(5);
}

void FActionDrawTrace::onEnd(const FActionArg& arg) {
    if (const PenPoint* p = std::any_cast<PenPoint>(&arg)) {
        liveInput().endPenPoint = *p;
        // The pointer-up point is drawn live; it is also stored, so that the stroke's tail
        // survives the next repaint (which replays the points) and reaches the peers.
        if (graphic && (graphic->points.isEmpty() || graphic->points.last().point != p->point)) {
            PenPoint tail = *p;
            applyPressure(tail);
            graphic->addPoint(tail);
        }
    }
    if (graphic) {
        graphic->inProgress = false;
        graphic->setTransformedPointList();
    }
    sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_end);
    if (!userInfo || userInfo->isRemoteMode) return;
    if (nameLabel) {
        nameLabel->show();
        sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_namelabel_add);
    }
}

std::optional<DirtyRect> FActionDrawTrace::updateEnd() {
    if (!graphic) return std::nullopt;
    graphic->end(live ? live->endPenPoint : std::nullopt);
    // The stroke is finished: no more input comes, and what was pending has been drawn.
    if (live && !live->actionLock.isLocked()) live.reset();
    // Re-filed as a finished trace: out of the in-progress list, into the drawing list. A peer's
    // stroke arrives finished and filed at its place; re-filing it would walk the page's lists and
    // move it over the strokes that arrived after it.
    if (graphic->kind != FGraphic::kindFinishedTrace) {
        const auto p = getPage();
        if (p && p->graphicManager) p->graphicManager->removeGraphic(graphic);
        graphic->kind = FGraphic::kindFinishedTrace;
        if (p && p->graphicManager) p->graphicManager->addGraphic(graphic);
    }
    return graphic->getBound().grown(5);
}

void FActionDrawTrace::onUndo() { sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_undo); }

void FActionDrawTrace::onRedo() { sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_redo); }

std::optional<DirtyRect> FActionDrawTrace::graphicArea() const {
    if (!graphic) return std::nullopt;
    return graphic->getBound().grown(5);
}

std::optional<DirtyRect> FActionDrawTrace::updateUndo() {
    if (!graphic) return std::nullopt;
    graphic->setCreationApplied(false);
    return graphicArea();
}

std::optional<DirtyRect> FActionDrawTrace::updateRedo() {
    if (!graphic) return std::nullopt;
    graphic->setCreationApplied(true);
    return graphicArea();
}

std::optional<DirtyRect> FActionDrawTrace::updateInvalidate() {
    if (!graphic) return std::nullopt;
    graphic->setCreationApplied(false);
    return graphicArea();
}

void FActionDrawTrace::onAsync(const FActionArg&) {
    if (graphic) graphic->inProgress = false;
    sendKIVDrawerMessage(KIVDrawerMessageType::drawtrace_end);
    // A peer's stroke shows its author at once, where the stroke began.
    if (userInfo && userInfo->isRemoteMode && !nameLabel && graphic) {
        makeNameLabel(graphic->nameLabelStartPoint, true);
    }
}

void FActionDrawTrace::release() {
    if (graphic) graphic->release();
    if (live && !live->actionLock.isLocked()) live.reset();
}
