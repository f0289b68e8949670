/*
 * Runs the life of a shape built by dragging, leaving the message ids to messageIds and the
 * geometry to applyPoints. Input handlers store the drag points and send messages; the update
 * methods turn the stored points into geometry and return the area to repaint. After the start,
 * startPoint and endPoint are written and read under actionLock, because both sides use them.
 */
#include "action/shape_drawing_action.h"

#include <cmath>

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"

ShapeDrawingAction::ShapeDrawingAction(const std::shared_ptr<FPage>& p) : FAction(p) { sendToRemote = true; }

std::optional<QPointF> ShapeDrawingAction::dragPoint(const FShapeDragPoints& points, const char* key) {
    const auto it = points.find(QString::fromLatin1(key));
    if (it == points.end()) return std::nullopt;
    // A point that is not finite (a pointer position divided by a zero-sized drawer) counts as
    // absent: it would give the shape a geometry that can neither be painted nor hit.
    if (!std::isfinite(it->second.x()) || !std::isfinite(it->second.y())) return std::nullopt;
    return it->second;
}

QSizeF ShapeDrawingAction::drawerSize() {
    const auto& g = GlobalDataManager::instance();
    return QSizeF(g.drawerWidth, g.drawerHeight);
}

void ShapeDrawingAction::onStart(const FActionArg& arg) {
    const auto* points = std::any_cast<FShapeDragPoints>(&arg);
    if (!points) return;
    const auto start = dragPoint(*points, "start");
    const auto end = dragPoint(*points, "end");
    // Both ends are required; otherwise no message goes out and no label is made.
    if (!start || !end) return;
    // No message about the action exists yet, so the points are written without the lock.
    if (storesPointsOnStart()) {
        startPoint = start;
        endPoint = end;
    }
    if (graphic) {
        // Done before the start message, since updateStart only reads the bound and needs the
        // geometry in place.
        applyStartGeometry(*points);
        graphic->inProgress = true;
    }
    sendKIVDrawerMessage(messageIds().start);
    // Only live local input gets its label here; onAsync makes the one for a remote action.
    if (!userInfo || userInfo->isRemoteMode || userInfo->isCacheMsg) return;
    // A refused label does not stop the drawing, as the start message is already sent.
    if (!ensureNameLabel(*start)) return;
    nameLabel->show();
}

void ShapeDrawingAction::onDoing(const FActionArg& arg) {
    const auto* points = std::any_cast<FShapeDragPoints>(&arg);
    if (!points) return;
    actionLock.synchronized([&] {
        // Each point is replaced only when it is present and finite, so a bad sample keeps the
        // last good one.
        if (const auto s = dragPoint(*points, "start")) startPoint = s;
        if (const auto e = dragPoint(*points, "end")) endPoint = e;
        readDoingExtras(*points);
    });
    sendKIVDrawerMessage(messageIds().doing);
}

// The label message follows the end message, and only when the action is not remote and has a
// label.
void ShapeDrawingAction::onEnd(const FActionArg&) {
    if (graphic) graphic->inProgress = false;
    sendKIVDrawerMessage(messageIds().end);
    if (userInfo && userInfo->isRemoteMode) return;
    if (!nameLabel) return;
    nameLabel->show();
    sendKIVDrawerMessage(messageIds().nameLabel);
}

void ShapeDrawingAction::onUndo() { sendKIVDrawerMessage(messageIds().undo); }

void ShapeDrawingAction::onRedo() { sendKIVDrawerMessage(messageIds().redo); }

// Sends the message first, then takes the action, its graphic and its label off the page. Without
// a graphic none of this happens, and the action stays in the history.
void ShapeDrawingAction::onInvalidate() {
    if (!graphic) return;
    graphic->inProgress = false;
    sendKIVDrawerMessage(messageIds().invalidate);
    const auto p = getPage();
    if (!p) return;
    if (p->actionManager) p->actionManager->removeAction(self());
    if (p->graphicManager) {
        p->graphicManager->removeGraphic(graphic);
        if (nameLabel) p->graphicManager->removeGraphic(nameLabel);
    }
}

void ShapeDrawingAction::onAsync(const FActionArg&) {
    // The label is made visible here because onEnd returns early for a remote action, before it
    // would show one.
    if (userInfo && userInfo->isRemoteMode && !nameLabel && graphic) {
        // A peer's label keeps the time stamp it was made with.
        if (ensureNameLabel(graphic->nameLabelStartPoint)) nameLabel->visible = true;
    }
    onEnd(FActionArg{});
}

void ShapeDrawingAction::applyStartGeometry(const FShapeDragPoints& points) {
    applyPoints(dragPoint(points, "start"), dragPoint(points, "end"));
}

void ShapeDrawingAction::readDoingExtras(const FShapeDragPoints&) {}

// Callers hold actionLock, so start and end come from the same input step.
void ShapeDrawingAction::applyDoingGeometry() {
    const auto s = startPoint;
    const auto e = endPoint;
    applyPoints(s, e);
}

std::optional<DirtyRect> ShapeDrawingAction::graphicBound() const {
    if (!graphic) return std::nullopt;
    return graphic->getBound();
}

std::optional<DirtyRect> ShapeDrawingAction::updateStart() { return graphicBound(); }

std::optional<DirtyRect> ShapeDrawingAction::updateEnd() { return graphicBound(); }

std::optional<DirtyRect> ShapeDrawingAction::updateDoing() {
    if (!graphic) return std::nullopt;
    // Joins the bounds from before and after the change, so the old outline is repainted too: a
    // shape shrinking from 100 to 60 pixels still reports the full 100.
    const auto before = uniteDirty(boundBeforePending, graphic->getBound());
    boundBeforePending.reset();
    actionLock.synchronized([&] { applyDoingGeometry(); });
    return uniteDirty(before, graphic->getBound());
}

// Brings the geometry up to date without reporting a region. The earlier bound is gathered in
// boundBeforePending, over several calls if need be, and the next updateDoing adds it to its
// region and clears it; without that the old outline would be missing from the repaint.
void ShapeDrawingAction::applyPendingInput() {
    if (!graphic) return;
    boundBeforePending = uniteDirty(boundBeforePending, graphic->getBound());
    actionLock.synchronized([&] { applyDoingGeometry(); });
}

std::optional<DirtyRect> ShapeDrawingAction::updateUndo() {
    if (!graphic) return std::nullopt;
    // The graphic object itself is kept, since updateRedo sets the flag again on the same one.
    graphic->setCreationApplied(false);
    return graphic->getBound();
}

std::optional<DirtyRect> ShapeDrawingAction::updateRedo() {
    if (!graphic) return std::nullopt;
    graphic->setCreationApplied(true);
    return graphic->getBound();
}

// Returns whether a label exists after the call. An existing one is kept with its position,
// whatever point is passed.
bool ShapeDrawingAction::ensureNameLabel(QPointF at) {
    if (nameLabel) return true;
    auto label = FGraphicNameLabel::initialNameLabel(at, userInfo, getPage());
    // Refused for a replayed author, or while the author's last label request is too recent.
    if (!label) return false;
    // Links the label to its shape, which is how FActionTransformGraphic::onStart finds the labels
    // to hide.
    if (graphic) label->targetGid = graphic->gid;
    nameLabel = label;
    return true;
}
