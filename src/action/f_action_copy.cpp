#include "action/f_action_copy.h"

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/math_utils.h"
#include "page/f_page.h"
#include "platform/wb_matrix.h"

FActionCopy::FActionCopy(const std::shared_ptr<FPage>& p) : FAction(p) {
    sendToRemote = true;
    const auto& gdm = GlobalDataManager::instance();
    boardSize = QSizeF(gdm.boardWidth, gdm.boardHeight);
}

void FActionCopy::rememberSourceTransform(const FGraphic& clone) {
    HeapMatrix relative = clone.relativeMatrix;
    if (!relative && clone.transformMatrix) {
        const QSizeF s = clone.canvasSize();
        relative = MathUtils::absoluteToRelativeMatrix(*clone.transformMatrix, s.width(), s.height());
    }
    sourceTransforms.push_back(std::move(relative));
}

void FActionCopy::setCopyList(const QList<FGraphicPtr>& sources) {
    copies.clear();
    sourceTransforms.clear();
    copies.reserve(sources.size());
    sourceTransforms.reserve(std::size_t(sources.size()));
    const auto p = getPage();
    for (const FGraphicPtr& source : sources) {
        if (!source) continue;
        FGraphicPtr copy = source->clone();
        if (!copy) continue;
        copy->userInfo = userInfo;
        rememberSourceTransform(*copy);
        copies.append(copy);
        if (p && p->graphicManager) p->graphicManager->addGraphic(copy);
    }
    if (copies.isEmpty() && p && p->actionManager) p->actionManager->removeAction(self());
}

void FActionCopy::justSetCopyList(const QList<FGraphicPtr>& clones) {
    copies.clear();
    sourceTransforms.clear();
    copies.reserve(clones.size());
    sourceTransforms.reserve(std::size_t(clones.size()));
    const auto p = getPage();
    const auto& gdm = GlobalDataManager::instance();
    const glm::dmat4 shift =
        WbMatrix::translation(offsetRatio.x() * gdm.drawerWidth, offsetRatio.y() * gdm.drawerHeight);
    for (const FGraphicPtr& copy : clones) {
        if (!copy) continue;
        copy->userInfo = userInfo;
        rememberSourceTransform(*copy);
        copy->transform(shift);
        copy->transformEnd();
        copies.append(copy);
        if (p && p->graphicManager) p->graphicManager->addGraphic(copy);
    }
}

void FActionCopy::onStart(const FActionArg&) {
    const auto p = getPage();
    if (!p || !p->graphicManager) return;
    for (const FGraphicPtr& copy : copies) p->graphicManager->addGraphic(copy);
}

void FActionCopy::postCopyEnd() {
    const auto p = getPage();
    if (!p || !p->painter) return;
    requestDraw(std::make_shared<KIVCopyMsg>(KIVDrawerMessageType::copy_end, std::vector<FActionPtr>{self()}));
}

void FActionCopy::post(int type) {
    auto msg = std::make_shared<FSimpleDrawerMsg>(type, self());
    msg->isRemote = userInfo ? (userInfo->isRemoteMode || userInfo->isCacheMsg) : false;
    requestDraw(msg);
}

void FActionCopy::onDoing(const FActionArg&) { postCopyEnd(); }
void FActionCopy::onEnd(const FActionArg&) { postCopyEnd(); }
void FActionCopy::onAsync(const FActionArg&) { postCopyEnd(); }
void FActionCopy::onUndo() { post(KIVDrawerMessageType::copy_undo); }
void FActionCopy::onRedo() { post(KIVDrawerMessageType::copy_redo); }

std::optional<DirtyRect> FActionCopy::area() const {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& copy : copies) r = uniteDirty(r, copy->getBound());
    if (!r) return std::nullopt;
    return r->grown(5);
}

std::optional<DirtyRect> FActionCopy::updateEnd() { return area(); }

std::optional<DirtyRect> FActionCopy::updateUndo() {
    for (const FGraphicPtr& copy : copies) copy->setCreationApplied(false);
    return area();
}

std::optional<DirtyRect> FActionCopy::updateRedo() {
    for (const FGraphicPtr& copy : copies) copy->setCreationApplied(true);
    return area();
}

void FActionCopy::release() {
    for (const FGraphicPtr& copy : copies) copy->release();
    copies.clear();
    sourceTransforms.clear();
}

void FActionCopy::resetTransformState() {
    for (const FGraphicPtr& copy : copies) {
        if (copy->transformMatrix) copy->transformMatrix = glm::dmat4(1.0);
        if (copy->relativeMatrix) copy->relativeMatrix = glm::dmat4(1.0);
    }
}

void FActionCopy::updateFrame4CanvasSizeChanged() {
    if (copies.isEmpty()) return;
    const auto& gdm = GlobalDataManager::instance();
    double w = gdm.drawerWidth;
    double h = gdm.drawerHeight;
    if (gdm.isInfinity && gdm.boardWidth > 0 && gdm.boardHeight > 0) {
        w = gdm.drawerWidth * boardSize.width() / gdm.boardWidth;
        h = gdm.drawerHeight * boardSize.height() / gdm.boardHeight;
    }
    const auto p = getPage();
    const QString marker = QStringLiteral("_c_");
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const FGraphicPtr& copy = copies[i];
        const auto cut = copy->gid.lastIndexOf(marker);
        if (cut >= 0) {
            const QString sourceId = copy->gid.left(cut);
            const FGraphicPtr source =
                p && p->graphicManager ? p->graphicManager->getGraphicById(sourceId) : nullptr;
            // A copy whose source has left the page keeps its geometry.
            if (!source) continue;
            const HeapMatrix* kept = static_cast<size_t>(i) < sourceTransforms.size()
                                         ? &sourceTransforms[static_cast<size_t>(i)]
                                         : nullptr;
            if (kept && *kept) {
                const QSizeF s = copy->canvasSize();
                copy->transform(MathUtils::relativeToAbsoluteMatrix(**kept, s.width(), s.height()));
                copy->transformEnd();
            }
        }
        copy->transform(WbMatrix::translation(offsetRatio.x() * w, offsetRatio.y() * h));
        copy->transformEnd();
    }
}
