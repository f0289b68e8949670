/*
 * Deletes graphics by hiding them under the action's key and, if asked, by taking them off the
 * page as well. Ending the action reads that option and posts a message; the drawer then calls
 * updateEnd, which does the work. The graphics list must be filled before the end, since an empty
 * one posts no delete message.
 */
#include "action/f_action_delete.h"

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "platform/json_qstring.h"
#include "platform/wb_log.h"

FActionDelete::FActionDelete(const std::shared_ptr<FPage>& p) : FAction(p) { sendToRemote = true; }

void FActionDelete::post(int type) { requestDraw(std::make_shared<FSimpleDrawerMsg>(type, self())); }

void FActionDelete::removeFromHistory() {
    const auto p = getPage();
    if (p && p->actionManager) p->actionManager->removeAction(self());
}

void FActionDelete::onEnd(const FActionArg& arg) {
    // The pointer form of any_cast yields null instead of throwing, so an empty argument leaves
    // the flag unchanged. With a JSON value, {"isDeleteGraphic": true} sets it, while {} or an
    // array clears it.
    if (const ordered_json* map = std::any_cast<ordered_json>(&arg)) {
        const auto it = map->is_object() ? map->find("isDeleteGraphic") : map->end();
        if (it == map->end()) {
            isDeleteGraphic = false;
        } else if (it->is_boolean()) {
            isDeleteGraphic = it->get<bool>();
        } else {
            WbLog::log("---f delete: \"isDeleteGraphic\" is not a bool, taken as false");
            isDeleteGraphic = false;
        }
    }
    if (graphics.isEmpty()) return;
    post(KIVDrawerMessageType::delete_end);
    // Comes after the post: the message carries the action, so the drawer can still run updateEnd
    // once the history has let go of it.
    if (isDeleteGraphic) removeFromHistory();
}

void FActionDelete::onAsync(const FActionArg&) { onEnd(FActionArg{}); }

void FActionDelete::onUndo() {
    // With nothing to restore, the action leaves the history instead of remaining as an undo step
    // without effect.
    if (graphics.isEmpty()) {
        removeFromHistory();
        return;
    }
    post(KIVDrawerMessageType::delete_undo);
}

void FActionDelete::onRedo() {
    if (graphics.isEmpty()) {
        removeFromHistory();
        return;
    }
    post(KIVDrawerMessageType::delete_redo);
}

std::optional<DirtyRect> FActionDelete::area() const {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& g : graphics) r = uniteDirty(r, g->getBound());
    if (!r) return std::nullopt;
    return r->grown(5);
}

std::optional<DirtyRect> FActionDelete::updateStart() { return area(); }

std::optional<DirtyRect> FActionDelete::updateEnd() {
    // Measured before the loop, while the graphics are still visible and on the page.
    const auto r = area();
    const auto p = getPage();
    for (const FGraphicPtr& g : graphics) {
        g->hideBy(hiderKey);
        // Without a page or graphic manager the graphics are still hidden, just not removed.
        if (isDeleteGraphic && p && p->graphicManager) p->graphicManager->removeGraphic(g);
    }
    return r;
}

std::optional<DirtyRect> FActionDelete::updateUndo() {
    for (const FGraphicPtr& g : graphics) g->unhideBy(hiderKey);
    return area();
}

std::optional<DirtyRect> FActionDelete::updateRedo() {
    for (const FGraphicPtr& g : graphics) g->hideBy(hiderKey);
    return area();
}
