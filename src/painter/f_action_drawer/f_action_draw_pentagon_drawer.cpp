/*
 * Configures the shared shape drawer for pentagons: a file-local function fills one Steps record
 * with the pentagon message ids, and the constructor passes that record to the base class.
 */
#include "painter/f_action_drawer/f_action_draw_pentagon_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

// Fields are set by name, so their order is free, but an id left out keeps its Steps default.
ShapeActionDrawer::Steps pentagonSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawpentagon_start;
    s.doing = T::drawpentagon_doing;
    s.end = T::drawpentagon_end;
    s.undo = T::drawpentagon_undo;
    s.redo = T::drawpentagon_redo;
    s.invalidate = T::drawpentagon_invalidate;
    s.nameLabel = T::drawpentagon_namelabel_add;
    // An invalidated shape never reached the content picture: showing that picture removes it.
    s.invalidateStep = FDrawerType::end;
    s.logKind = QStringLiteral("Pentagon");
    s.logPrefix = QStringLiteral("---fn");
    return s;
}

}  // namespace

FActionDrawPentagonDrawer::FActionDrawPentagonDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawPentagon>(painter, pentagonSteps()) {}
