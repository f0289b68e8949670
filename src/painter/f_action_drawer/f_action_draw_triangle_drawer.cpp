/*
 * Configures the shared shape drawer for triangles: a file-local function fills one Steps record
 * with the triangle message ids, and the constructor passes it to the base class.
 */
#include "painter/f_action_drawer/f_action_draw_triangle_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

// The ids and the action type given to the base template must belong to the same shape, so change
// them together.
ShapeActionDrawer::Steps triangleSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawtriangle_start;
    s.doing = T::drawtriangle_doing;
    s.end = T::drawtriangle_end;
    s.undo = T::drawtriangle_undo;
    s.redo = T::drawtriangle_redo;
    s.invalidate = T::drawtriangle_invalidate;
    s.nameLabel = T::drawtriangle_namelabel_add;
    // An invalidated shape never reached the content picture: showing that picture removes it.
    s.invalidateStep = FDrawerType::end;
    s.logKind = QStringLiteral("triangle");
    s.logPrefix = QStringLiteral("---fn");
    return s;
}

}  // namespace

FActionDrawTriangleDrawer::FActionDrawTriangleDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawTriangle>(painter, triangleSteps()) {}
