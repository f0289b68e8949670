/*
 * Clears a page by hiding graphics instead of removing them. Starting the action picks the
 * graphics through a strategy chosen by the clear type; ending it posts a message, or withdraws
 * the action from the history if nothing was picked. The hiding itself happens later, when the
 * drawer calls the update methods. The clear type must therefore be set before start, and start
 * must come before end.
 */
#include "action/f_action_clear_all.h"

#include <stdexcept>

#include "action/clear_strategy_factory.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

FActionClearAll::FActionClearAll(const std::shared_ptr<FPage>& p) : FAction(p) { sendToRemote = true; }

void FActionClearAll::post(int type) { requestDraw(std::make_shared<FSimpleDrawerMsg>(type, self())); }

void FActionClearAll::onStart(const FActionArg&) {
    const auto p = getPage();
    if (!p || !p->graphicManager) return;
    std::unique_ptr<ClearStrategy> strategy;
    try {
        strategy = ClearStrategyFactory::getStrategy(clearType);
    } catch (const std::invalid_argument& e) {
        // Nothing is selected, so nothing is hidden and the end takes the action out of the history.
        WbLog::log(QStringLiteral("---f clear-all refused: ") + QString::fromUtf8(e.what()));
        return;
    }
    strategy->process(p->graphicManager->drawingList, graphics);
    // Labels are in the drawing list too: each graphic once.
    QList<FGraphicPtr> labels;
    strategy->process(p->graphicManager->nameLabels, labels);
    // If the first pass picked A and label L, and the label pass picks L and M, the result is A,
    // L, M.
    for (const FGraphicPtr& label : labels) {
        if (!graphics.contains(label)) graphics.append(label);
    }
}

void FActionClearAll::onEnd(const FActionArg&) {
    if (graphics.isEmpty()) {
        const auto p = getPage();
        if (p && p->actionManager) p->actionManager->removeAction(self());
        return;
    }
    post(KIVDrawerMessageType::clear_all);
}

// Shares the end path, so an empty clear leaves the history here as well.
void FActionClearAll::onAsync(const FActionArg& arg) { onEnd(arg); }

void FActionClearAll::onUndo() {
    if (!graphics.isEmpty()) post(KIVDrawerMessageType::clear_undo);
}

void FActionClearAll::onRedo() {
    if (!graphics.isEmpty()) post(KIVDrawerMessageType::clear_redo);
}

// Hide and unhide use the same hiderKey, so an undo withdraws the hide that this action made. The
// result is the union of the graphics' bounds grown by 5, or none for an empty list.
std::optional<DirtyRect> FActionClearAll::setVisible(bool visible) {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& g : graphics) {
        if (visible) {
            g->unhideBy(hiderKey);
        } else {
            g->hideBy(hiderKey);
        }
        r = uniteDirty(r, g->getBound());
    }
    if (!r) return std::nullopt;
    return r->grown(5);
}

std::optional<DirtyRect> FActionClearAll::updateEnd() { return setVisible(false); }
std::optional<DirtyRect> FActionClearAll::updateRedo() { return setVisible(false); }
std::optional<DirtyRect> FActionClearAll::updateUndo() { return setVisible(true); }

// Drops the references without releasing the graphics, which this action did not create.
void FActionClearAll::release() { graphics.clear(); }
