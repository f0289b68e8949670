/*
 * Describes circles to the shared shape drawer as a table of message types, one for each stage,
 * with the log texts. The table is built before the base class and passed to its constructor.
 */
#include "painter/f_action_drawer/f_action_draw_circle_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps circleSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawcircle_start;
    s.doing = T::drawcircle_doing;
    s.end = T::drawcircle_end;
    s.undo = T::drawcircle_undo;
    s.redo = T::drawcircle_redo;
    s.invalidate = T::drawcircle_invalidate;
    s.nameLabel = T::drawcircle_namelabel_add;
    // An invalidated shape never reached the content picture: showing that picture removes it.
    s.invalidateStep = FDrawerType::end;
    // Set for circles but not in the arrow line or capsule tables, so a table copied from here
    // must decide on it afresh.
    s.ownInvalidateUpdate = true;
    s.logKind = QStringLiteral("circle");
    s.logPrefix = QStringLiteral("---fn");
    return s;
}

}  // namespace

FActionDrawCircleDrawer::FActionDrawCircleDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawCircle>(painter, circleSteps()) {}
