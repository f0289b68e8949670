/*
 * Builds a capsule action from its JSON record through the DrawActionRecord template, given the
 * action and graphic types.
 */
#include "parser/action/capsule/f_action_draw_capsule_loader.h"

#include "action/f_action_draw_capsule.h"
#include "graphic/f_graphic_capsule.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawCapsuleLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    return DrawActionRecord::load<FActionDrawCapsule, FGraphicCapsule>(record, page);
}

// Remote records have no format of their own here; both calls accept the same fields.
FActionPtr FActionDrawCapsuleLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
