/*
 * Carries a drag transform from input to the graphics in two stages. The handlers for input fold
 * each step into totalMatrix and deltaMatrix and post a message that carries the action; the
 * update methods then put deltaMatrix on the graphics, reset it to identity and return the region
 * to repaint. totalMatrix spans the whole gesture and serves undo and redo, while relativeMatrix
 * holds the same transform free of a pixel size, so the pixel matrix can be rebuilt when the
 * canvas changes.
 */
#include "action/f_action_transform_graphic.h"

#include <cmath>

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_type.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/math_utils.h"
#include "page/f_page.h"
#include "platform/wb_log.h"
#include "platform/wb_matrix.h"

FActionTransformGraphic::FActionTransformGraphic(const std::shared_ptr<FPage>& p) : FAction(p) {
    sendToRemote = true;
    const auto& gdm = GlobalDataManager::instance();
    // The board size at the moment the action is made; canvasSize sets it against the current
    // board.
    boardSize = QSizeF(gdm.boardWidth, gdm.boardHeight);
}

void FActionTransformGraphic::post(int type) {
    auto msg = std::make_shared<FSimpleDrawerMsg>(type, self());
    // Without user info the message counts as local; a cache message is flagged like a remote one.
    msg->isRemote = userInfo ? (userInfo->isRemoteMode || userInfo->isCacheMsg) : false;
    requestDraw(msg);
}

QSizeF FActionTransformGraphic::canvasSize() const {
    const auto& gdm = GlobalDataManager::instance();
    // A bounded board, or a board size that cannot serve as a divisor, uses the drawer size as it
    // stands.
    if (!gdm.isInfinity || gdm.boardWidth <= 0 || gdm.boardHeight <= 0) {
        return QSizeF(gdm.drawerWidth, gdm.drawerHeight);
    }
    // Scales the drawer by the board at creation over the board now: a drawer 1000 wide with a
    // board of 2000 then and 4000 now gives 1000 * 2000 / 4000 = 500.
    return QSizeF(gdm.drawerWidth * boardSize.width() / gdm.boardWidth,
                  gdm.drawerHeight * boardSize.height() / gdm.boardHeight);
}

bool FActionTransformGraphic::skipsGraphic(const FGraphic& g) const {
    return g.getType() == FGraphicType::typeText &&
           (transType == TransformType::scale || transType == TransformType::rotate);
}

bool FActionTransformGraphic::isUsableMatrix(const glm::dmat4& m) {
    if (!WbMatrix::isFinite(m)) return false;
    // Determinant of the upper-left 2x2 part; glm indexes the column first. A scale of 0.001 on
    // both axes gives 1e-6 and passes, a scale of 0 on one axis gives 0 and is refused.
    const double det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    return std::isfinite(det) && std::abs(det) > 1e-12;
}

void FActionTransformGraphic::setSelectedUI(const std::shared_ptr<FGraphic>& frame) {
    // A null frame or one of another type leaves the present selectedUI in place.
    if (auto f = std::dynamic_pointer_cast<FGraphicSelected>(frame)) selectedUI = f;
}

QPointF FActionTransformGraphic::getCenter() const {
    if (!selectedUI) return {0, 0};
    return selectedUI->getCornerPoint(8).value_or(QPointF(0, 0));
}

// Sets both stored forms together so they describe one transform; deltaMatrix, applied and the
// graphics stay as they are.
void FActionTransformGraphic::setTransformMatrix(const glm::dmat4& matrix) {
    totalMatrix = matrix;
    const QSizeF wh = canvasSize();
    relativeMatrix = MathUtils::absoluteToRelativeMatrix(matrix, wh.width(), wh.height());
}

void FActionTransformGraphic::followCanvasSize() {
    if (!totalMatrix) return;
    // The relative form is the one that survives re-fits: the pixel matrix of the drag is in the
    // pixels of the canvas as it was then.
    const QSizeF wh = canvasSize();
    // The negated comparison turns NaN away along with zero and negative sizes.
    if (!(wh.width() > 0) || !(wh.height() > 0)) return;
    const glm::dmat4 m = MathUtils::relativeToAbsoluteMatrix(relativeMatrix, wh.width(), wh.height());
    // A result that could not be inverted is dropped and the former totalMatrix stays.
    if (isUsableMatrix(m)) totalMatrix = m;
}

// Hides the name labels of the selected graphics, matched by targetGid, before the start message
// goes out.
void FActionTransformGraphic::onStart(const FActionArg&) {
    const auto p = getPage();
    if (p && p->graphicManager) {
        for (const FGraphicPtr& label : p->graphicManager->nameLabels) {
            for (const FGraphicPtr& g : graphics) {
                if (label->targetGid == g->gid) {
                    label->visible = false;
                    break;
                }
            }
        }
    }
    post(KIVDrawerMessageType::transformgraphic_start);
}

void FActionTransformGraphic::onDoing(const FActionArg& arg) {
    // The pointer form of any_cast yields null for an argument of another type instead of
    // throwing, so such a call is ignored.
    const glm::dmat4* m = std::any_cast<glm::dmat4>(&arg);
    if (!m) return;
    // A step that is not finite or flattens the selection (a frame edge shrunk to nothing) would
    // poison the graphics and the record, and could not be undone: it is dropped.
    if (!isUsableMatrix(*m)) {
        WbLog::log("---f transform step ignored: matrix not usable");
        return;
    }
    // The new step multiplies from the left and so acts after the earlier ones: a move by 10 and
    // then a doubling about the origin send x = 1 to (1 + 10) * 2 = 22. The product needs its own
    // check, because two steps with determinant 1e-7 pass singly but give 1e-14 together.
    const glm::dmat4 total = *m * totalMatrix.value_or(glm::dmat4(1.0));
    if (!isUsableMatrix(total)) {
        WbLog::log("---f transform step ignored: matrix not usable");
        return;
    }
    totalMatrix = total;
    // Steps pile up here until updateDoing or updateEnd takes them, so several inputs between two
    // repaints are applied as one.
    deltaMatrix = *m * deltaMatrix;
    // Kept current so a canvas re-fit before the first save still has the transform.
    const QSizeF wh = canvasSize();
    relativeMatrix = MathUtils::absoluteToRelativeMatrix(*totalMatrix, wh.width(), wh.height());
    if (selectedUI) selectedUI->transformPoint(*m);
    post(KIVDrawerMessageType::transformgraphic_doing);
}

void FActionTransformGraphic::onEnd(const FActionArg&) {
    post(KIVDrawerMessageType::transformgraphic_end);
    if (!totalMatrix) {
        // Nothing moved: not an undo step. The peers still get the end, without a matrix, so every
        // board closes the same gesture.
        const auto p = getPage();
        if (p && p->actionManager) p->actionManager->removeAction(self());
    }
}

// Closes as a live drag does, so an action without a totalMatrix leaves the history here too.
void FActionTransformGraphic::onAsync(const FActionArg& arg) { onEnd(arg); }
void FActionTransformGraphic::onUndo() { post(KIVDrawerMessageType::transformgraphic_undo); }
void FActionTransformGraphic::onRedo() { post(KIVDrawerMessageType::transformgraphic_redo); }

// Bounds are read after the transform, so the region covers where the graphics end up; skipped
// ones are included. An empty selection gives no region.
std::optional<DirtyRect> FActionTransformGraphic::applyToGraphics(const glm::dmat4& m, bool bake) {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& g : graphics) {
        if (!skipsGraphic(*g)) {
            g->transform(m);
            if (bake) g->transformEnd();
        }
        r = uniteDirty(r, g->getBound());
    }
    return r;
}

std::optional<DirtyRect> FActionTransformGraphic::updateStart() {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& g : graphics) r = uniteDirty(r, g->getBound());
    // A region recorded earlier stays the base; the graphics' bounds seed it only when there is
    // none.
    if (!lastDirtyRect) lastDirtyRect = r;
    if (selectedUI) {
        selectedUI->clearMatrix();
        lastDirtyRect = uniteDirty(lastDirtyRect, selectedUI->getBound());
    }
    startDirtyRect = lastDirtyRect;
    return lastDirtyRect;
}

std::optional<DirtyRect> FActionTransformGraphic::updateDoing() {
    if (graphics.isEmpty()) return std::nullopt;
    std::optional<DirtyRect> r;
    if (selectedUI) {
        // Unlike the graphics, the frame is baked on each step.
        selectedUI->transform(deltaMatrix);
        selectedUI->transformEnd();
        r = selectedUI->getBound();
    }
    // The graphics carry the matrix without baking it until the end step.
    r = uniteDirty(r, applyToGraphics(deltaMatrix, false));
    // Reset once used, or the next drawer step would apply the same movement again.
    deltaMatrix = glm::dmat4(1.0);
    // Without a totalMatrix no step has been accepted, and the identity pass above does not count
    // as a transform to undo.
    if (totalMatrix) applied = true;
    if (!r) return std::nullopt;
    lastDirtyRect = r->grown(25, 35, 25, 25);
    return lastDirtyRect;
}

// Applies what arrived since the last updateDoing and bakes the graphics. The pass is needed even
// when deltaMatrix is already identity, since the matrices carried during the drag are still
// unbaked.
std::optional<DirtyRect> FActionTransformGraphic::updateEnd() {
    std::optional<DirtyRect> r = applyToGraphics(deltaMatrix, true);
    if (selectedUI) {
        selectedUI->transform(deltaMatrix);
        selectedUI->transformEnd();
        r = uniteDirty(r, selectedUI->getBound());
    }
    deltaMatrix = glm::dmat4(1.0);
    if (totalMatrix) applied = true;
    if (!r) return std::nullopt;
    lastDirtyRect = r->grown(15, 35, 15, 15);
    return lastDirtyRect;
}

std::optional<DirtyRect> FActionTransformGraphic::updateUndo() {
    if (!totalMatrix || !applied) return std::nullopt;
    // Must precede the inversion: a matrix in the pixels of a former canvas would move the
    // graphics by the wrong distance.
    followCanvasSize();
    const glm::dmat4 inv = MathUtils::getReverseMatrix(*totalMatrix);
    applied = false;
    // Baked at once, as no end step follows an undo.
    const std::optional<DirtyRect> r = applyToGraphics(inv, true);
    if (!r) return std::nullopt;
    return r->grown(10, 35, 10, 10);
}

std::optional<DirtyRect> FActionTransformGraphic::updateRedo() {
    if (!totalMatrix || applied) return std::nullopt;
    followCanvasSize();
    applied = true;
    // The whole gesture goes on in one pass, however many steps the drag had.
    const std::optional<DirtyRect> r = applyToGraphics(*totalMatrix, true);
    if (!r) return std::nullopt;
    return r->grown(10, 35, 10, 10);
}

// Takes the transform off as updateUndo does, but also adds the frame's bound to the returned
// region.
std::optional<DirtyRect> FActionTransformGraphic::updateInvalidate() {
    if (!totalMatrix || !applied) return std::nullopt;
    followCanvasSize();
    const glm::dmat4 inv = MathUtils::getReverseMatrix(*totalMatrix);
    applied = false;
    std::optional<DirtyRect> r = applyToGraphics(inv, true);
    if (selectedUI) r = uniteDirty(r, selectedUI->getBound());
    if (!r) return std::nullopt;
    return r->grown(10, 35, 10, 10);
}

void FActionTransformGraphic::makeRelativeTransformMatrix() {
    if (!totalMatrix) return;
    const QSizeF wh = canvasSize();
    relativeMatrix = MathUtils::absoluteToRelativeMatrix(*totalMatrix, wh.width(), wh.height());
    FGraphic::debugMatrix(*totalMatrix);
}

// Rebuilds the pixel matrix for the current canvas. It fills deltaMatrix as well, which is what
// transform4Async applies, so this has to run before it. An unusable result leaves both matrices
// as they were.
void FActionTransformGraphic::makeAbsoluteTransformMatrix() {
    const QSizeF wh = canvasSize();
    const glm::dmat4 m = MathUtils::relativeToAbsoluteMatrix(relativeMatrix, wh.width(), wh.height());
    if (!isUsableMatrix(m)) {
        WbLog::log("---f transform record ignored: matrix not usable");
        return;
    }
    totalMatrix = m;
    deltaMatrix = m;
}

void FActionTransformGraphic::transform4Async() {
    // No region to report: a loaded history or increment is drawn whole afterwards, and a page
    // without a painter draws nothing.
    (void)applyToGraphics(deltaMatrix, true);
    deltaMatrix = glm::dmat4(1.0);
    if (totalMatrix) applied = true;
}

// Were this to run after another action had re-fitted a shared graphic, it would wipe the matrix
// just put there; hence the separate pass over the actions. Matrices that are not set stay unset.
void FActionTransformGraphic::resetTransformState() {
    for (const FGraphicPtr& g : graphics) {
        if (g->transformMatrix) g->transformMatrix = glm::dmat4(1.0);
        if (g->relativeMatrix) g->relativeMatrix = glm::dmat4(1.0);
    }
}

// Expects graphics that were reset beforehand, because it applies the full matrix and not the
// difference from the old canvas size. An unusable result leaves totalMatrix and the graphics
// alone.
void FActionTransformGraphic::updateFrame4CanvasSizeChanged() {
    const QSizeF wh = canvasSize();
    const glm::dmat4 m = MathUtils::relativeToAbsoluteMatrix(relativeMatrix, wh.width(), wh.height());
    if (!isUsableMatrix(m)) return;
    totalMatrix = m;
    // An undone transform stays off the graphics; redo applies the re-fitted matrix later. Texts
    // keep the rule of the drag (moved only), so they stay where the other boards have them.
    if (!applied) return;
    (void)applyToGraphics(m, true);  // a new canvas size redraws the whole page
}
