/*
 * Builds a FActionDelete from the graphics that "g_del" names on the page. The strict list read
 * comes first, so a non-text entry raises before an action exists; gids not on the page are
 * dropped.
 */
#include "parser/action/delete/f_action_delete_loader.h"

#include "action/f_action_delete.h"

FActionPtr FActionDeleteLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    const QList<FGraphicPtr> graphics = graphicsOfList(record, "g_del", page, true);
    auto action = std::make_shared<FActionDelete>(page);
    attach(*action, page);
    action->isDeleteGraphic = false;
    action->userInfo = fetchUserInfoData(record);
    action->graphics = graphics;
    return action;
}

FActionPtr FActionDeleteLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
