/*
 * Runs the steps of one shape kind, chosen by comparing a message's type with the ids in the Steps
 * table. A message passes doingWithMessage only if its action is of the drawer's kind; the step
 * then calls the action's update, which returns the area to repaint or none, and none ends the
 * step without a repaint. Start, doing and end hand over the shape as live graphic, while undo,
 * redo and invalidate hand over the page's drawing list. End also records the shape into the
 * content picture before it posts the repaint.
 */
#include "painter/f_action_drawer/shape_action_drawer.h"

#include <utility>

#include "action/f_action.h"
#include "graphic/f_graphic.h"
#include "platform/wb_log.h"

// The steps are moved into the member, which shares its name with the type's usual word, so the
// parameter is called kindSteps and must not be read after the initializer list.
ShapeActionDrawer::ShapeActionDrawer(DrawerContext* painter, Steps kindSteps)
    : FActionNormalDrawer(painter), steps(std::move(kindSteps)) {
    // Absent steps are skipped, so -1 never becomes a handled type. A kind with only end, undo,
    // redo and name label registers four ids, in that order.
    for (const int id :
         {steps.start, steps.doing, steps.end, steps.undo, steps.redo, steps.invalidate, steps.nameLabel}) {
        if (id >= 0) {
            handledTypes.push_back(id);
        }
    }
}

void ShapeActionDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    const auto action = message->getAction();
    if (!action || !accepts(*action)) {
        return;
    }
    const int type = message->messageType;
    // Absent steps hold -1, so a message of type -1 would otherwise match the first of them, for
    // example start in a kind that has no start.
    if (type < 0) {
        return;
    }
    // The first match wins, so two steps of one kind must not share an id: the later one would
    // never run.
    if (type == steps.start) {
        logStep(QStringLiteral("start"));
        doingWithDrawLineStart(*action);
    } else if (type == steps.doing) {
        logStep(QStringLiteral("doing"));
        doingWithDrawLineDoing(*action, message->isRemote);
    } else if (type == steps.end) {
        logStep(QStringLiteral("end"));
        doingWithDrawLineEnd(*action);
    } else if (type == steps.undo) {
        logStep(QStringLiteral("undo"));
        doingWithDrawLineUndo(*action);
    } else if (type == steps.redo) {
        logStep(QStringLiteral("redo"));
        doingWithDrawLineRedo(*action);
    } else if (type == steps.invalidate) {
        logStep(QStringLiteral("invalidate"));
        doingWithDrawLineInvalidate(*action);
    } else if (type == steps.nameLabel) {
        logStep(QStringLiteral("namelabel"));
        doingWithTraceDrawADDNameLabelMessage(*action);
    }
}

void ShapeActionDrawer::doingWithDrawLineStart(FAction& action) {
    const auto area = withCurrentBound(action.updateStart(), graphicOf(action));
    if (!area) {
        return;
    }
    logTask(QStringLiteral("start"));
    postRect(*area,
             {.drawerType = FDrawerType::start, .liveGraphic = graphicOf(action), .page = action.getPage()});
}

void ShapeActionDrawer::doingWithDrawLineDoing(FAction& action, bool isRemote) {
    const auto page = action.getPage();
    std::optional<DirtyRect> area = withCurrentBound(action.updateDoing(), graphicOf(action));
    // A local drag keeps the area of the shape alone; a remote one also covers the visible labels,
    // which are handed over as overlay either way.
    if (isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    logTask(QStringLiteral("doing"));
    postRect(*area, {.drawerType = FDrawerType::doing,
                     .liveGraphic = graphicOf(action),
                     .isRemote = isRemote,
                     .overlayGraphics = nameLabelsOf(page),
                     .page = page});
}

void ShapeActionDrawer::doingWithDrawLineEnd(FAction& action) {
    const auto page = action.getPage();
    // The end widens by the labels for local and remote messages alike, so it needs no isRemote.
    const auto area = widenByVisibleLabels(withCurrentBound(action.updateEnd(), graphicOf(action)), page);
    if (!area) {
        return;
    }
    // The finished shape joins the content picture, so the next repaints start from a picture that
    // already holds it.
    const auto graphic = graphicOf(action);
    if (graphic) {
        recordIntoContent({graphic});
    }
    logTask(QStringLiteral("end"));
    postRect(*area, {.drawerType = FDrawerType::end, .liveGraphic = graphic, .page = page});
}

void ShapeActionDrawer::doingWithDrawLineUndo(FAction& action) {
    const auto page = action.getPage();
    const auto area = action.updateUndo();
    if (!area) {
        return;
    }
    // The flag silences only the log line; the repaint follows regardless.
    if (steps.logUndo) {
        logTask(QStringLiteral("undo"));
    }
    postRect(*area, {.drawerType = FDrawerType::undo, .graphics = drawingListOf(page), .page = page});
}

void ShapeActionDrawer::doingWithDrawLineRedo(FAction& action) {
    const auto page = action.getPage();
    const auto area = action.updateRedo();
    if (!area) {
        return;
    }
    logTask(QStringLiteral("redo"));
    postRect(*area, {.drawerType = FDrawerType::redo, .graphics = drawingListOf(page), .page = page});
}

void ShapeActionDrawer::doingWithDrawLineInvalidate(FAction& action) {
    const auto page = action.getPage();
    // A kind without an invalidate update of its own is taken back through updateUndo, so for it
    // the action goes through the same update as in an undo.
    std::optional<DirtyRect> area =
        steps.ownInvalidateUpdate ? action.updateInvalidate() : action.updateUndo();
    // The action already took its label off the page; its place must be repainted all the same.
    if (const auto label = nameLabelOf(action); label && area) {
        area = area->united(label->getBound());
    }
    if (!area) {
        return;
    }
    logTask(QStringLiteral("invalidate"));
    // The drawing list is passed whichever drawer type the kind has chosen in invalidateStep.
    postRect(*area, {.drawerType = steps.invalidateStep, .graphics = drawingListOf(page), .page = page});
}

void ShapeActionDrawer::doingWithTraceDrawADDNameLabelMessage(FAction& action) {
    const auto page = action.getPage();
    // One rectangle per visible label is posted instead of their union, so labels far apart do not
    // force a repaint of the space between them. A page with no visible label posts nothing.
    std::vector<DirtyRect> bounds = visibleLabelBounds(page);
    if (bounds.empty()) {
        return;
    }
    logTask(QStringLiteral("addName"));
    postRects(std::move(bounds),
              {.drawerType = FDrawerType::addName, .overlayGraphics = nameLabelsOf(page), .page = page});
}

// Needs both logSteps and a kind word. With kind circle and step end the line is "---fn 处理circle
// 消息： end", without the suffix that logTask adds.
void ShapeActionDrawer::logStep(const QString& step) const {
    if (steps.logSteps && !steps.logKind.isEmpty()) {
        WbLog::log(steps.logPrefix + QStringLiteral(" 处理") + steps.logKind + QStringLiteral(" 消息： ") +
                   step);
    }
}

// Called once an area is known, so a step line with no task line after it points to a step that
// ended without a repaint, or to an undo with logUndo off.
void ShapeActionDrawer::logTask(const QString& step) const {
    if (!steps.logKind.isEmpty()) {
        WbLog::log(steps.logPrefix + QStringLiteral(" 处理") + steps.logKind + QStringLiteral(" 消息： ") +
                   step + QStringLiteral(" 触发重绘"));
    }
}
