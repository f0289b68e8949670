/*
 * Changes properties of existing graphics, such as colour or place in the stack, as one step that
 * can be undone. onStart records each graphic's properties; moves or setToModifiedMap then supply
 * the new ones as a map from gid to property map. The input side posts messages, and the update
 * methods apply the maps to the graphics and return the area to repaint. Undo reads originalProps
 * and redo reads modifiedProps, so onStart has to run before anything is changed. The stack order
 * is restored just for graphics whose change included an index.
 */
#include "action/f_action_modify_graphic.h"

#include <exception>

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/color_text.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

namespace {
std::string keyOf(const FGraphicPtr& g) { return g->gid.toStdString(); }

// Whether a property map places its graphic in the stack (bring to front, send to back).
bool placesInStack(const ordered_json& props) { return props.is_object() && props.contains("index"); }
}  // namespace

FActionModifyGraphic::FActionModifyGraphic(const std::shared_ptr<FPage>& p)
    : FAction(p), actionLock(std::make_shared<int>(0)) {
    sendToRemote = true;
}

void FActionModifyGraphic::post(int type) {
    auto msg = std::make_shared<FSimpleDrawerMsg>(type, self());
    // Either flag of the author marks the message as remote; an action without an author counts as
    // local.
    msg->isRemote = userInfo ? (userInfo->isRemoteMode || userInfo->isCacheMsg) : false;
    requestDraw(msg);
}

void FActionModifyGraphic::removeFromHistory() {
    const auto p = getPage();
    if (p && p->actionManager) p->actionManager->removeAction(self());
}

// An empty object passes. {"g1": {"color": "x"}} passes as well, while {"color": "x"} fails
// because its value is not an object.
bool FActionModifyGraphic::isPropsByGid(const ordered_json& value) {
    if (!value.is_object()) return false;
    for (const auto& entry : value.items()) {
        if (!entry.value().is_object()) return false;
    }
    return true;
}

// Looking up a key in an ordered_json walks its entries, so a hash is built once for the loops
// over the graphics. It holds pointers into byGid, which must outlive the index and stay unchanged
// while it is used. Looking up a gid that is not there gives null.
FActionModifyGraphic::PropsIndex FActionModifyGraphic::indexByGid(const ordered_json& byGid) {
    PropsIndex index;
    if (!byGid.is_object()) return index;
    index.reserve(qsizetype(byGid.size()));
    for (auto it = byGid.begin(); it != byGid.end(); ++it) {
        const QString gid = QString::fromStdString(it.key());
        if (!index.contains(gid)) index.insert(gid, &*it);
    }
    return index;
}

// Exceptions are caught per graphic, so one that refuses its properties does not keep the rest
// from being changed.
void FActionModifyGraphic::applyProps(const FGraphicPtr& g, const ordered_json& props) {
    try {
        g->modify(props);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("---f modify refused for ") + g->gid + QStringLiteral(": ") +
                   QString::fromUtf8(e.what()));
    }
}

void FActionModifyGraphic::onStart(const FActionArg&) {
    const auto p = getPage();
    // The place each graphic holds in the page's order (its stored index is not kept current by every
    // change), a selection's lift not counted: that lift is this board's, and ends with the selection.
    const QHash<const FGraphic*, int> places =
        p && p->graphicManager ? p->graphicManager->stackPositions(graphics, true) : QHash<const FGraphic*, int>();
    for (const FGraphicPtr& g : graphics) {
        ordered_json props = g->getProps();
        // The current place replaces the stored index in the snapshot, so undoing a change of
        // place returns the graphic to where it really was.
        if (const auto it = places.constFind(g.get()); it != places.constEnd()) props["index"] = *it;
        originalProps[keyOf(g)] = props;
    }
    post(KIVDrawerMessageType::modifygraphic_start);
}

void FActionModifyGraphic::onDoing(const FActionArg& arg) {
    // The pointer form of any_cast gives null for an argument of another type instead of throwing.
    const ordered_json* map = std::any_cast<ordered_json>(&arg);
    if (!map || !isPropsByGid(*map)) return;
    // Each move replaces the whole map, so it has to carry the complete change and not just the
    // difference from the last move.
    modifiedProps = *map;
    post(KIVDrawerMessageType::modifygraphic_doing);
}

void FActionModifyGraphic::setToModifiedMap(ordered_json map) {
    if (!isPropsByGid(map)) {
        WbLog::log("---f modify map ignored: not a map of property maps");
        return;
    }
    modifiedProps = std::move(map);
}

void FActionModifyGraphic::onEnd(const FActionArg&) {
    // With nothing changed, the action takes itself out of the history and posts no end message,
    // so the user is not left with an undo step that does nothing.
    if (modifiedProps.empty()) {
        removeFromHistory();
        return;
    }
    post(KIVDrawerMessageType::modifygraphic_end);
}

void FActionModifyGraphic::onAsync(const FActionArg&) {
    if (modifiedProps.empty()) {
        removeFromHistory();
        return;
    }
    // A peer's change arriving live reaches the drawer as a doing step, which applies it.
    post(KIVDrawerMessageType::modifygraphic_doing);
}

void FActionModifyGraphic::onUndo() { post(KIVDrawerMessageType::modifygraphic_undo); }
void FActionModifyGraphic::onRedo() { post(KIVDrawerMessageType::modifygraphic_redo); }

std::optional<DirtyRect> FActionModifyGraphic::applyModified() {
    std::optional<DirtyRect> area;
    const PropsIndex modified = indexByGid(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        area = uniteDirty(area, g->getBound());
        if (const ordered_json* props = modified.value(g->gid)) applyProps(g, *props);
    }
    return area;
}

std::optional<DirtyRect> FActionModifyGraphic::updateDoing() {
    const auto area = applyModified();
    if (!area) return std::nullopt;
    return area->grown(5);
}

std::optional<DirtyRect> FActionModifyGraphic::updateEnd() {
    auto area = applyModified();
    if (selectedUI) {
        // The selection's bound has to be read before selectedUI is dropped, or the place it
        // covered would not be repainted.
        area = uniteDirty(area, selectedUI->getBound());
        selectedUI.reset();
    }
    if (!area) return std::nullopt;
    return area->grown(5);
}

// True for a change like {"index": 4}, false for {"color": "x"} or a graphic with no entry in the
// map.
bool FActionModifyGraphic::changesStack(const FGraphicPtr& g, const PropsIndex& modified) {
    const ordered_json* props = modified.value(g->gid);
    return props && placesInStack(*props);
}

void FActionModifyGraphic::restoreOrder(const PropsIndex& modified) {
    const auto p = getPage();
    if (!p || !p->graphicManager) return;
    // Only a change of place moves a graphic: the stored index of any other may be stale (copies,
    // name labels and earlier moves leave it behind, and differently on every board).
    QList<FGraphicPtr> placed;
    for (const FGraphicPtr& g : graphics) {
        if (changesStack(g, modified)) placed.append(g);
    }
    // The callers apply the property maps first, so the graphics already carry the index they are
    // to be placed by.
    if (!placed.isEmpty()) p->graphicManager->restoreOrder(placed);
}

std::optional<DirtyRect> FActionModifyGraphic::updateUndo() {
    std::optional<DirtyRect> area;
    const PropsIndex original = indexByGid(originalProps);
    const PropsIndex modified = indexByGid(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        const ordered_json* it = original.value(g->gid);
        if (!it) continue;
        area = uniteDirty(area, g->getBound());
        // Say a graphic was recorded with its old colour and index 3, and just its colour was
        // changed. The undo then applies the record without the index, and a place it has moved to
        // since is kept. If the change had set an index, the full record is applied and
        // restoreOrder moves the graphic back.
        if (changesStack(g, modified) || !placesInStack(*it)) {
            applyProps(g, *it);
        } else {
            // Undoing a colour gives back the colour, not the index the graphic had when it began.
            ordered_json props = *it;
            // Erased from a copy; originalProps stays complete for a later undo.
            props.erase("index");
            applyProps(g, props);
        }
    }
    restoreOrder(modified);
    if (!area) return std::nullopt;
    return area->grown(5);
}

std::optional<DirtyRect> FActionModifyGraphic::updateRedo() {
    std::optional<DirtyRect> area;
    const PropsIndex modified = indexByGid(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        if (const ordered_json* props = modified.value(g->gid)) applyProps(g, *props);
        area = uniteDirty(area, g->getBound());
    }
    restoreOrder(modified);
    if (!area) return std::nullopt;
    return area->grown(5);
}

// Does the same as a redo, but returns no area to repaint.
void FActionModifyGraphic::refreshAfterLoadData() {
    const PropsIndex modified = indexByGid(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        if (const ordered_json* props = modified.value(g->gid)) applyProps(g, *props);
    }
    restoreOrder(modified);
}

// Only builds the map and leaves the graphics as they are; the colour takes effect once the map is
// set as modifiedProps and an update step applies it.
ordered_json FActionModifyGraphic::applyColorToGraphics(const QColor& color) const {
    ordered_json map = ordered_json::object();
    for (const FGraphicPtr& g : graphics) {
        map[keyOf(g)] = ordered_json{{"color", ColorText::toGraphicText(color)}};
    }
    return map;
}

ordered_json FActionModifyGraphic::stackIndices() const {
    ordered_json map = ordered_json::object();
    const auto p = getPage();
    if (!p || !p->graphicManager) return map;
    const QHash<const FGraphic*, int> places = p->graphicManager->stackPositions(graphics, true);
    for (const FGraphicPtr& g : graphics) {
        // A graphic that has no place in the page's order gets no entry, so its place is left
        // alone when the map is applied.
        if (const auto it = places.constFind(g.get()); it != places.constEnd()) map[keyOf(g)] = ordered_json{{"index", *it}};
    }
    return map;
}

// Unlike a colour, the new order takes effect on the page at once. The indices are read after the
// move, so the map records the places reached and a redo can repeat them. An empty map means there
// was nothing to move or no page to move it on.
ordered_json FActionModifyGraphic::applyTopToStack() {
    const auto p = getPage();
    if (graphics.isEmpty() || !p || !p->graphicManager) return ordered_json::object();
    p->graphicManager->bringToFront(graphics);
    p->graphicManager->clearRestoreFlags(graphics);
    return stackIndices();
}

ordered_json FActionModifyGraphic::applyBackToStack() {
    const auto p = getPage();
    if (graphics.isEmpty() || !p || !p->graphicManager) return ordered_json::object();
    // As with bringing to front, the move has to come before stackIndices, or the map would hold
    // the old places.
    p->graphicManager->sendToBack(graphics);
    p->graphicManager->clearRestoreFlags(graphics);
    return stackIndices();
}
