/*
 * Configures the shared shape drawer for texts, using a Steps record that is only partly filled.
 */
#include "painter/f_action_drawer/f_action_draw_text_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

// The start, doing, invalidate and invalidateStep fields are not assigned and keep their Steps
// defaults.
ShapeActionDrawer::Steps textSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.end = T::drawtext;
    s.undo = T::drawtextundo;
    s.redo = T::drawtextredo;
    s.nameLabel = T::drawtext_namelabel_add;
    s.logKind = QStringLiteral("text");
    s.logPrefix = QStringLiteral("---fn");
    return s;
}

}  // namespace

FActionDrawTextDrawer::FActionDrawTextDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawText>(painter, textSteps()) {}
