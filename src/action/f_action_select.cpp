/*
 * Builds a selection from a lasso by three tests: the start point, each segment while drawing, and
 * the whole path at the end. Each test moves what it catches from candidates to selectedList, so
 * later tests have less to search. The tests use the raw points; the smoothed dashed line, fed
 * from pendingPoints in updateDoing, is only for display. Once the selection stands, selected()
 * lifts it to the front and unSelect() undoes that.
 */
#include "action/f_action_select.h"

#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_type.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_image_constants.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

namespace {
// Above the first number of points the window is cut to the newest ones, as many as the second
// says.
constexpr int kSmoothingWindowMax = 6;
constexpr int kSmoothingWindowKeep = 3;
}  // namespace

FActionSelect::FActionSelect(const std::shared_ptr<FPage>& p) : FAction(p) {
    sendToRemote = true;
    // With winding fill a region circled twice in the same direction still counts as inside; the
    // default odd-even rule would make it a hole.
    lassoPath.setFillRule(Qt::WindingFill);
}

void FActionSelect::post(int type) {
    // The select messages always stem from the local pointer.
    requestDraw(std::make_shared<FSimpleDrawerMsg>(type, self()));
}

void FActionSelect::onStart(const FActionArg& arg) {
    candidates.clear();
    const auto p = getPage();
    if (p && p->graphicManager) {
        for (const FGraphicPtr& g : p->graphicManager->drawingList) {
            // Name labels only say who draws; they are never part of a selection.
            if (g->visible && g->kind != FGraphic::kindNameLabel) candidates.append(g);
        }
    }
    if (const QPointF* point = std::any_cast<QPointF>(&arg)) {
        lassoLine = std::make_shared<FGraphicDashLine>();
        lassoLine->kind = FGraphic::kindInProgress;
        lassoLine->moveTo(*point);
        lassoPath.moveTo(*point);
        lastPoint = *point;
        // The start point is tested as a segment of zero length.
        checkPointSelected(*point, *point);
    }
    post(KIVDrawerMessageType::selected_start);
}

void FActionSelect::onDoing(const FActionArg& arg) {
    const QPointF* point = std::any_cast<QPointF>(&arg);
    if (!point) return;
    // Happens when the start brought no point. The path then begins here, and as lastPoint is
    // still unset no segment is tested yet.
    if (lassoPath.elementCount() == 0) {
        lassoPath.moveTo(*point);
    } else {
        lassoPath.lineTo(*point);
    }
    if (lastPoint) checkLineSelected(*lastPoint, *point);
    lastPoint = *point;
    pendingPoints.append(*point);
    post(KIVDrawerMessageType::selected_doing);
}

void FActionSelect::onEnd(const FActionArg&) {
    finalizeSelection();
    post(KIVDrawerMessageType::selected_end);
}

void FActionSelect::onUndo() { post(KIVDrawerMessageType::select_undo); }

bool FActionSelect::checkPointSelected(QPointF a, QPointF b) {
    if (candidates.isEmpty()) return false;
    // Removals go to a copy because the loop is walking candidates itself; removing from that list
    // would upset the iteration. The other two tests do the same.
    QList<FGraphicPtr> remaining = candidates;
    for (const FGraphicPtr& g : candidates) {
        if (g->visible && !selectedList.contains(g) && g->intersect(a, b)) {
            selectedList.append(g);
            remaining.removeOne(g);
            break;
        }
    }
    candidates = remaining;
    return false;
}

bool FActionSelect::checkLineSelected(QPointF a, QPointF b) {
    if (candidates.isEmpty()) return false;
    QList<FGraphicPtr> remaining = candidates;
    const auto p = getPage();
    for (const FGraphicPtr& g : candidates) {
        if (!g->visible || !g->intersect(a, b)) continue;
        if (!selectedList.contains(g)) {
            selectedList.append(g);
            remaining.removeOne(g);
        }
        if (!p || !p->graphicManager) continue;
        for (const FGraphicPtr& label : p->graphicManager->nameLabels) {
            // Labels are separate graphics tied to their owner by gid, so they have to be looked
            // up and hidden one by one.
            if (label->targetGid != g->gid) continue;
            label->visible = false;
            WbLog::log(QStringLiteral("FActionSelect") + QStringLiteral(" 移除了 ") + g->gid +
                       QStringLiteral(" 的namelabel"));
        }
    }
    candidates = remaining;
    return false;
}

void FActionSelect::finalizeSelection() {
    QList<FGraphicPtr> remaining = candidates;
    for (const FGraphicPtr& g : candidates) {
        // No check against selectedList is needed, as the earlier tests took their catches out of
        // candidates.
        if (g->visible && g->intersectPath(lassoPath)) {
            selectedList.append(g);
            remaining.removeOne(g);
        }
    }
    candidates = remaining;
}

QList<QPointF> FActionSelect::movingAverage(const QList<QPointF>& points) {
    QList<QPointF> out;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        QPointF sum(0, 0);
        int count = 0;
        for (int k = i - 1; k <= i + 1; ++k) {
            // Missing neighbours are skipped and the divisor shrinks with them: for x values 0, 3,
            // 9 the result is 1.5, 4, 6. The output has as many points as the input.
            if (k < 0 || k >= n) continue;
            sum += points[k];
            ++count;
        }
        out.append(sum / count);
    }
    return out;
}

std::optional<DirtyRect> FActionSelect::updateDoing() {
    if (pendingPoints.isEmpty()) return std::nullopt;
    smoothingWindow.append(pendingPoints);
    if (smoothingWindow.size() > kSmoothingWindowMax) {
        // Six points held plus one new make 7, which is over the limit, so the last 3 remain and
        // the window grows again from there.
        smoothingWindow = smoothingWindow.mid(smoothingWindow.size() - kSmoothingWindowKeep);
    }
    const QList<QPointF> avg = movingAverage(smoothingWindow);
    if (lassoLine && !avg.isEmpty()) {
        if (lassoLine->isEmpty()) {
            lassoLine->moveTo(avg.front());
            for (int i = 1; i < avg.size(); ++i) lassoLine->line2(avg[i]);
        } else {
            // Once the line has content, an update adds just the newest averaged point, however
            // many were pending; what is already drawn is not rewritten.
            lassoLine->line2(avg.back());
        }
    }
    pendingPoints.clear();
    if (!lassoLine) return std::nullopt;
    return lassoLine->getBound();
}

std::optional<DirtyRect> FActionSelect::updateEnd() {
    std::optional<DirtyRect> r;
    // Both the frame and the dashed loop may be on screen, so the repaint area joins their bounds.
    if (selectedUI) r = selectedUI->getBound();
    if (lassoLine) r = uniteDirty(r, lassoLine->getBound());
    return r;
}

void FActionSelect::selected() {
    const auto p = getPage();
    if (!p || !p->painter) return;
    if (p->graphicManager) {
        p->graphicManager->bringToFrontTemporary(selectedList);
        // Set only when the lift really took place, so unSelect does not restore an order that was
        // never changed.
        lifted = true;
    }
    post(KIVDrawerMessageType::selected_selected);
}

void FActionSelect::unSelect() {
    const auto p = getPage();
    if (lifted && p && p->graphicManager) p->graphicManager->restoreFromFront(selectedList);
    // Cleared in every case, so a second call restores nothing.
    lifted = false;
    if (!p || !p->painter) return;
    post(KIVDrawerMessageType::selected_unselect);
}

void FActionSelect::setSelectedUI(const std::shared_ptr<FGraphicSelected>& frame) {
    selectedUI = frame;
    // Runs after the assignment because it writes into the new frame, and it reads selectedList,
    // which must be filled by then. A null frame just drops the old one.
    checkSelectUIType();
    if (!selectedUI) return;
    if (const auto bitmap = FImageConstants::rotateBitmap()) {
        selectedUI->setRotationHandleBitmap(*bitmap, static_cast<int>(FImageConstants::bitmapSize));
    }
}

void FActionSelect::checkSelectUIType() {
    if (!selectedUI) return;
    // Hidden graphics do not count, and an empty selection leaves this true, giving noPoint.
    bool onlyText = true;
    for (const FGraphicPtr& g : selectedList) {
        if (g->visible && g->getType() != FGraphicType::typeText) {
            onlyText = false;
            break;
        }
    }
    selectedUI->selectType = onlyText ? SelectType::noPoint : SelectType::normal;
}

int FActionSelect::checkTransformState(QPointF p) const {
    return selectedUI ? selectedUI->checkTransformState(p) : -1;
}
