#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "action/f_action.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_name_label.h"
#include "model/f_userinfo.h"
#include "platform/async_lock.h"

// The input of start and doing of a dragged shape: "start", "end" (and, for the triangle,
// "middle") in relative units of the drawer.
using FShapeDragPoints = std::map<QString, QPointF>;

// What the ten dragged shapes (line, arrow line, circle, capsule and the six polygons) share. The
// gesture files the graphic and starts the action with {"start": p, "end": p}; each move stores
// the latest point under the lock and posts the doing message; the drawer's updateDoing applies
// the stored points, so any number of moves between two drawer passes cost one geometry step.
// Each member supplies its message ids, its message class and its geometry.
class ShapeDrawingAction : public FAction {
public:
    struct MessageIds {
        int start, doing, end, undo, redo, invalidate, nameLabel;
    };

    explicit ShapeDrawingAction(const std::shared_ptr<FPage>& page);

    // The latest drag input, written by onDoing and applied by updateDoing.
    std::optional<QPointF> startPoint;
    std::optional<QPointF> endPoint;
    // Set by the gesture (or the loader) before start or async; the page's graphic manager owns it.
    FGraphicPtr graphic;
    // The author's label beside the shape; it lives in the page's graphic manager as well.
    FGraphicNameLabelPtr nameLabel;
    AsyncLock actionLock;

    [[nodiscard]] virtual MessageIds messageIds() const = 0;
    // Posts one message of the member's own class, isRemote from the author.
    virtual void sendKIVDrawerMessage(int messageType) = 0;

    std::optional<DirtyRect> updateStart() override;
    std::optional<DirtyRect> updateDoing() override;
    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;

    // Applies the stored drag input to the graphic now, as the next doing step would. The gesture
    // calls it before its minimum-size test at pointer up: the doing message of a quick drag may
    // not have been drawn yet, and testing the geometry of an earlier pass would throw away a
    // shape that is large enough. The pending doing step then finds the same points.
    void applyPendingInput();

    // The drawer size the drag points are relative to (GlobalDataManager).
    [[nodiscard]] static QSizeF drawerSize();

protected:
    void onStart(const FActionArg& arg) override;
    void onDoing(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onInvalidate() override;
    void onAsync(const FActionArg& arg) override;

    // The line and the arrow line write the start points straight into the graphic and keep
    // startPoint and endPoint unset until the first move.
    [[nodiscard]] virtual bool storesPointsOnStart() const { return true; }
    // The geometry of the start map (both points present); by default that of the two points.
    virtual void applyStartGeometry(const FShapeDragPoints& points);
    // Reads what a member keeps besides "start" and "end" from a doing map, inside the lock.
    virtual void readDoingExtras(const FShapeDragPoints& points);
    // The geometry of a doing step from the stored points, inside the lock.
    virtual void applyDoingGeometry();
    // The member's geometry. Shapes built from both points do nothing unless both are set.
    virtual void applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) = 0;

    // The point under `key`; none when absent or not finite.
    [[nodiscard]] static std::optional<QPointF> dragPoint(const FShapeDragPoints& points, const char* key);

    template <class Msg, class Data>
    void postShapeMessage(int messageType) {
        auto message = std::make_shared<Msg>(messageType, Data{self()});
        message->isRemote = userInfo ? userInfo->isRemoteMode : false;
        requestDraw(message);
    }

    template <class G>
    [[nodiscard]] std::shared_ptr<G> graphicAs() const {
        return std::dynamic_pointer_cast<G>(graphic);
    }

private:
    // Asks for the author's label at `at` unless one exists; false when none is given.
    bool ensureNameLabel(QPointF at);
    [[nodiscard]] std::optional<DirtyRect> graphicBound() const;

    // The bound before input applied ahead of its doing step, so that step still repaints it.
    std::optional<DirtyRect> boundBeforePending;
};
