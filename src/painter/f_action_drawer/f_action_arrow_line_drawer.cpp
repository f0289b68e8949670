/*
 * Describes arrow lines to the shared shape drawer as a table of message types, one for each stage
 * of the action, plus log settings. This code handles no message itself.
 */
#include "painter/f_action_drawer/f_action_arrow_line_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

// A free function, because the table is needed as a base constructor argument, before the drawer
// exists.
ShapeActionDrawer::Steps arrowLineSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawarrowline_start;
    s.doing = T::drawarrowline_doing;
    s.end = T::drawarrowline_end;
    s.undo = T::drawarrowline_undo;
    s.redo = T::drawarrowline_redo;
    s.invalidate = T::drawarrowline_invalidate;
    s.nameLabel = T::drawarrowline_namelabel_add;
    // An invalidated shape never reached the content picture: showing that picture removes it.
    s.invalidateStep = FDrawerType::end;
    s.logKind = QStringLiteral("arrow line");
    s.logPrefix = QStringLiteral("---f");
    s.logSteps = true;
    s.logUndo = false;
    return s;
}

}  // namespace

FActionArrowLineDrawer::FActionArrowLineDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawArrowLine>(painter, arrowLineSteps()) {}
