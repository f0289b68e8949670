#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic.h"
#include "platform/json_qstring.h"

class FGraphicSelected;

// Changes properties of graphics through property maps: a colour, or a place in the z order.
// The maps are objects from graphic id (gid) to property map.
class FActionModifyGraphic : public FAction {
public:
    explicit FActionModifyGraphic(const std::shared_ptr<FPage>& page);

    // Key of the action's lock: on one thread the sections run as plain calls.
    std::shared_ptr<void> actionLock;
    QList<FGraphicPtr> graphics;
    ordered_json originalProps = ordered_json::object();
    std::shared_ptr<FGraphicSelected> selectedUI;
    ordered_json modifiedProps = ordered_json::object();

    [[nodiscard]] int getType() const override { return FActionType::action_modifygraphic; }

    [[nodiscard]] ordered_json applyColorToGraphics(const QColor& color) const;
    [[nodiscard]] ordered_json applyTopToStack();
    [[nodiscard]] ordered_json applyBackToStack();
    // Taken by value: a peer's map of every graphic of a page is moved in, not copied.
    void setToModifiedMap(ordered_json map);
    void refreshAfterLoadData();

    // A map from text keys to property maps (objects).
    [[nodiscard]] static bool isPropsByGid(const ordered_json& value);
    // The property maps of a map by gid, found by hash: the map's own search is linear, and a
    // record may name every graphic of the page. It points into `byGid`, which must stay as it is
    // while the index is used; a key given twice is found at its first place, as the map finds it.
    using PropsIndex = QHash<QString, const ordered_json*>;
    [[nodiscard]] static PropsIndex indexByGid(const ordered_json& byGid);

    std::optional<DirtyRect> updateDoing() override;
    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    void post(int type);
    void removeFromHistory();
    [[nodiscard]] ordered_json stackIndices() const;
    // Whether the change moves the graphic in the stack (its modified map, from `modified`, the
    // index of modifiedProps, carries "index").
    [[nodiscard]] static bool changesStack(const FGraphicPtr& g, const PropsIndex& modified);
    // Puts the graphics the change moves at their index.
    void restoreOrder(const PropsIndex& modified);
    // Applies one property map; a map the graphic refuses is logged and leaves it untouched.
    static void applyProps(const FGraphicPtr& g, const ordered_json& props);
    std::optional<DirtyRect> applyModified();
};
