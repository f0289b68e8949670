/*
 * Configures the shared shape drawer for hexagons through one Steps record; the log kind and log
 * prefix stay at their defaults.
 */
#include "painter/f_action_drawer/f_action_hexagon_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps hexagonSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawequilateralhexagon_start;
    s.doing = T::drawequilateralhexagon_doing;
    s.end = T::drawequilateralhexagon_end;
    s.undo = T::drawequilateralhexagon_undo;
    s.redo = T::drawequilateralhexagon_redo;
    s.invalidate = T::drawequilateralhexagon_invalidate;
    // The name-label id starts with drawhexagon, while the other ids of this shape start with
    // drawequilateralhexagon.
    s.nameLabel = T::drawhexagon_namelabel_add;
    s.invalidateStep = FDrawerType::invalidate;
    return s;
}

}  // namespace

FActionHexagonDrawer::FActionHexagonDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawHexagon>(painter, hexagonSteps()) {}
