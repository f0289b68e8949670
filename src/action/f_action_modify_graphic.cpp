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
#include "platform/json_member_index.h"
#include "platform/wb_log.h"

namespace {
std::string keyOf(const FGraphicPtr& g) { return g->gid.toStdString(); }

// Whether a property map places its graphic in the stack (bring to front, send to back).
bool placesInStack(const ordered_json* props) { return props && props->is_object() && props->contains("index"); }

// Each graphic's entry of a map by gid. A change of many graphics looks up every one of them, and
// the map's own search reads every entry before the one it finds: through an index instead.
class PropsOf {
public:
    explicit PropsOf(const ordered_json& map) : map_(map) {}
    const ordered_json* operator()(const FGraphicPtr& g) {
        if (!map_.is_object()) return nullptr;
        const auto& members = map_.get_ref<const ordered_json::object_t&>();
        const std::size_t at = index_.find(members, keyOf(g));
        return at == JsonMemberIndex::npos ? nullptr : &JsonMemberIndex::at(members, at).second;
    }

private:
    const ordered_json& map_;
    JsonMemberIndex index_;
};

// Sets each graphic's entry of a map by gid being built, through an index likewise; a graphic set
// twice keeps its first place and takes the later map, as the map's own [] does.
class PropsSetter {
public:
    explicit PropsSetter(ordered_json& map) : map_(map) {
        if (!map_.is_object()) map_ = ordered_json::object();
    }
    void operator()(const FGraphicPtr& g, ordered_json props) {
        auto& members = map_.get_ref<ordered_json::object_t&>();
        std::string key = keyOf(g);
        if (const std::size_t at = index_.find(members, key); at != JsonMemberIndex::npos)
            JsonMemberIndex::at(members, at).second = std::move(props);
        else
            members.emplace_back(std::move(key), std::move(props));
    }

private:
    ordered_json& map_;
    JsonMemberIndex index_;
};
}  // namespace

FActionModifyGraphic::FActionModifyGraphic(const std::shared_ptr<FPage>& p)
    : FAction(p), actionLock(std::make_shared<int>(0)) {
    sendToRemote = true;
}

void FActionModifyGraphic::post(int type) {
    auto msg = std::make_shared<FSimpleDrawerMsg>(type, self());
    msg->isRemote = userInfo ? (userInfo->isRemoteMode || userInfo->isCacheMsg) : false;
    requestDraw(msg);
}

void FActionModifyGraphic::removeFromHistory() {
    const auto p = getPage();
    if (p && p->actionManager) p->actionManager->removeAction(self());
}

bool FActionModifyGraphic::isPropsByGid(const ordered_json& value) {
    if (!value.is_object()) return false;
    for (const auto& entry : value.items()) {
        if (!entry.value().is_object()) return false;
    }
    return true;
}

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
    PropsSetter setOriginal(originalProps);
    for (const FGraphicPtr& g : graphics) {
        ordered_json props = g->getProps();
        if (const auto it = places.constFind(g.get()); it != places.constEnd()) props["index"] = *it;
        setOriginal(g, std::move(props));
    }
    post(KIVDrawerMessageType::modifygraphic_start);
}

void FActionModifyGraphic::onDoing(const FActionArg& arg) {
    const ordered_json* map = std::any_cast<ordered_json>(&arg);
    if (!map || !isPropsByGid(*map)) return;
    modifiedProps = *map;
    post(KIVDrawerMessageType::modifygraphic_doing);
}

void FActionModifyGraphic::setToModifiedMap(const ordered_json& map) {
    if (!isPropsByGid(map)) {
        WbLog::log("---f modify map ignored: not a map of property maps");
        return;
    }
    modifiedProps = map;
}

void FActionModifyGraphic::onEnd(const FActionArg&) {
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
    PropsOf modifiedOf(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        area = uniteDirty(area, g->getBound());
        if (const ordered_json* props = modifiedOf(g)) applyProps(g, *props);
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
        area = uniteDirty(area, selectedUI->getBound());
        selectedUI.reset();
    }
    if (!area) return std::nullopt;
    return area->grown(5);
}

void FActionModifyGraphic::restoreOrder() {
    const auto p = getPage();
    if (!p || !p->graphicManager) return;
    // Only a change of place moves a graphic: the stored index of any other may be stale (copies,
    // name labels and earlier moves leave it behind, and differently on every board).
    QList<FGraphicPtr> placed;
    PropsOf modifiedOf(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        if (placesInStack(modifiedOf(g))) placed.append(g);
    }
    if (!placed.isEmpty()) p->graphicManager->restoreOrder(placed);
}

std::optional<DirtyRect> FActionModifyGraphic::updateUndo() {
    std::optional<DirtyRect> area;
    PropsOf originalOf(originalProps);
    PropsOf modifiedOf(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        const ordered_json* original = originalOf(g);
        if (!original) continue;
        area = uniteDirty(area, g->getBound());
        if (placesInStack(modifiedOf(g)) || !placesInStack(original)) {
            applyProps(g, *original);
        } else {
            // Undoing a colour gives back the colour, not the index the graphic had when it began.
            ordered_json props = *original;
            props.erase("index");
            applyProps(g, props);
        }
    }
    restoreOrder();
    if (!area) return std::nullopt;
    return area->grown(5);
}

std::optional<DirtyRect> FActionModifyGraphic::updateRedo() {
    std::optional<DirtyRect> area;
    PropsOf modifiedOf(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        if (const ordered_json* props = modifiedOf(g)) applyProps(g, *props);
        area = uniteDirty(area, g->getBound());
    }
    restoreOrder();
    if (!area) return std::nullopt;
    return area->grown(5);
}

void FActionModifyGraphic::refreshAfterLoadData() {
    PropsOf modifiedOf(modifiedProps);
    for (const FGraphicPtr& g : graphics) {
        if (const ordered_json* props = modifiedOf(g)) applyProps(g, *props);
    }
    restoreOrder();
}

ordered_json FActionModifyGraphic::applyColorToGraphics(const QColor& color) const {
    ordered_json map = ordered_json::object();
    PropsSetter set(map);
    for (const FGraphicPtr& g : graphics) set(g, ordered_json{{"color", ColorText::toGraphicText(color)}});
    return map;
}

ordered_json FActionModifyGraphic::stackIndices() const {
    ordered_json map = ordered_json::object();
    const auto p = getPage();
    if (!p || !p->graphicManager) return map;
    const QHash<const FGraphic*, int> places = p->graphicManager->stackPositions(graphics, true);
    PropsSetter set(map);
    for (const FGraphicPtr& g : graphics) {
        if (const auto it = places.constFind(g.get()); it != places.constEnd()) set(g, ordered_json{{"index", *it}});
    }
    return map;
}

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
    p->graphicManager->sendToBack(graphics);
    p->graphicManager->clearRestoreFlags(graphics);
    return stackIndices();
}
