#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "message/drawer_message_sink.h"
#include "message/kiv_drawer_message.h"
#include "painter/f_action_drawer/drawer_context.h"
#include "platform/dirty_rect.h"
#include "ui/f_draw_painter.h"
#include "ui/f_redraw_model.h"
#include "ui/f_simple_draw_layer.h"
#include "ui/f_whiteboard_painter_interface.h"

class FActionNormalDrawer;
class FGraphic;
using FGraphicPtr = std::shared_ptr<FGraphic>;
class FGraphicManager;
class FPage;
class FPageManager;
class FSimpleMessageQueue;
class WhiteboardScreenInterface;

// The single owner of what is shown on the canvas.
// - Message side: owns the drawer-message queue and the drawers; each message goes to the first
//   drawer listing its id, a few ids are the painter's own.
// - Picture side: two retained layers, the page background and the content (background plus
//   finished graphics), so a partial repaint draws one image and a few live graphics.
// - Paint side: each rebuild of the canvas asks getPainter for a paint object, which composes the
//   frame from the layers by the redraw model's step.
// Posters see it as a DrawerMessageSink, drawers as their DrawerContext.
class FWhiteBoardPainter : public FWhiteboardPainterInterface,
                           public DrawerMessageSink,
                           public DrawerContext {
public:
    explicit FWhiteBoardPainter(FRedrawModelPtr redrawModel = nullptr);
    ~FWhiteBoardPainter() override;
    FWhiteBoardPainter(const FWhiteBoardPainter&) = delete;
    FWhiteBoardPainter& operator=(const FWhiteBoardPainter&) = delete;

    // None until the first onStart.
    FSimpleDrawLayerPtr bgLayer;
    FSimpleDrawLayerPtr contentLayer;
    // Only ever cleared, never shown.
    FSimpleDrawLayerPtr scratchLayer;
    // Tried in this order.
    std::vector<std::unique_ptr<FActionNormalDrawer>> drawers;
    std::vector<DirtyRect> dirtyRects1;
    std::vector<DirtyRect> dirtyRects2;
    std::vector<DirtyRect> dirtyRects3;
    // None until setWhiteboardStatus.
    std::unique_ptr<FSimpleMessageQueue> messageQueue;
    // The screen state; it outlives the painter.
    WhiteboardScreenInterface* whiteboardStatus = nullptr;
    // The size of the last resize paint; zero (not Qt's invalid -1 x -1) until the first.
    QSizeF canvasSize{0, 0};
    // The paint in progress: set by getPainter, cleared after each paint.
    FRedrawModelPtr redrawModel;
    bool shouldRedraw = false;
    bool shouldResize = false;
    // The area the paint in progress is clipped to, when the screen keeps its other pixels, and
    // its bounds.
    std::optional<QRegion> frameRegion;
    std::optional<QRectF> frameClip;

    // Binds the screen state, makes the queue and starts reading it (which runs onStart once).
    void setWhiteboardStatus(WhiteboardScreenInterface* status);
    // A queue whose consumer is this painter (onStart, then onDoingMessage per message), not started.
    [[nodiscard]] std::unique_ptr<FSimpleMessageQueue> makeMessageQueue();
    // New layers at the screen's canvas size, recorded from the page on screen.
    void onStart();

    // The one way to post: dropped while the painter has no queue.
    void requestDraw(const KIVDrawerMessagePtr& message) override;
    void updateClearItemStatus();
    void updateUndoRedoItemStatus();
    void updateUndoRedoItemStatusByForce();
    // After a page-manager swap: the layers follow the canvas size and everything is redrawn.
    void relayoutDrawer();

    // A drag of `moving` begins: the graphics under the lowest moving graphic are painted once into
    // a layer, so that each step of the drag repaints its area from it and the graphics from the
    // lowest moving one up that meet the area, in drawing order (with many graphics over the highest
    // moving one, those are painted once into a second layer too). Any other drawer step, and the
    // drag's end, drops the layers.
    void beginDragLayer(const QList<std::shared_ptr<FGraphic>>& moving) override;
    void endDragLayer() override;
    [[nodiscard]] bool hasDragLayer() const { return dragLayer != nullptr; }

    // The next full paint of the content (a page swap's) paints the background only and leaves the
    // graphics to paintContentSlice, so that a page too large to paint within one event is painted
    // over several, in drawing order, while the window goes on. Meanwhile the drawer messages wait:
    // no step works on a content picture that is not complete. A small page is painted at once.
    void paintNextContentInSlices(bool on = true);
    // Paints the next graphics of such a paint (or of the graphics waiting to join the content in
    // slices, see recordIntoContent) until about `deadline` (at least a few); true when nothing is
    // left to paint, requested or begun.
    bool paintContentSlice(std::chrono::steady_clock::time_point deadline);
    [[nodiscard]] bool isContentPending() const { return slicedContentRequested || slicedContent != nullptr; }
    [[nodiscard]] bool isPaintingInSlices() const { return slicedContent != nullptr; }
    // Pages with fewer graphics than this are painted whole even when slices were asked for.
    static constexpr int kMinGraphicsForSlices = 2000;

    // Appends a drawer (after the built-in ones).
    void addDrawer(std::unique_ptr<FActionNormalDrawer> drawer);

    // Hands a message to its drawer or handles it; runs to its end without waiting.
    bool onDoingMessage(const KIVDrawerMessagePtr& message);

    // The dirty-rectangle generations. `rects` is extended in place.
    std::vector<DirtyRect> getCurrentDirtyRects(std::vector<DirtyRect>& rects) override;
    std::vector<DirtyRect> getCurrentDirtyRectsByRect(const DirtyRect& rect) override;
    [[nodiscard]] static std::vector<DirtyRect> combineSingleRects(const std::vector<DirtyRect>& rects);
    void clearDirtyRects();

    // The paint object of one rebuild; the screen passes its own three repaint fields.
    [[nodiscard]] std::unique_ptr<FDrawPainter> getPainter(FRedrawModelPtr model, bool redraw, bool resize);
    // The area a frame of these repaint fields repaints on a canvas that keeps its pixels, as
    // getPainter clips it; none: the whole canvas. The screen asks its widget for just that area.
    [[nodiscard]] std::optional<QRegion> frameArea(const FRedrawModelPtr& model, bool redraw,
                                                   bool resize) const;
    void redraw(QPainter& canvas, const QSizeF& size);
    void resizeDraw(const QSizeF& size, QPainter& canvas);

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const override;
    // The content picture with every graphic recorded into it so far painted.
    [[nodiscard]] FSimpleDrawLayer* getContentLayer() override;
    // Finished graphics join the content picture together at its next read (on several threads
    // when many wait): a peer's burst ends hundreds of strokes between two frames. When a frame reads
    // it and kMinGraphicsForSlices or more wait (a peer's copy of a whole page), each frame paints
    // them until about kFrameSliceBudget, in order, and asks for the next frame; meanwhile the drawer
    // messages wait, as for a page painted in slices, and any other read paints the rest at once.
    void recordIntoContent(const std::vector<std::shared_ptr<FGraphic>>& graphics) override;
    bool recordNewIntoContent(const std::shared_ptr<FPage>& page,
                              const std::vector<std::shared_ptr<FGraphic>>& graphics) override;
    static constexpr std::chrono::milliseconds kFrameSliceBudget{12};
    [[nodiscard]] RepaintTaskSink* getRepaintTaskSink() override;
    // The page at the page manager's selected index, or none.
    [[nodiscard]] std::shared_ptr<FPage> getCurrentPage() const;

private:
    // Graphics over the dragged ones that each drag step paints itself where it meets them; more are
    // painted once into the drag's upper layer (see composeDragStep).
    static constexpr std::size_t kMaxGraphicsRepaintedOverADrag = 32;
    struct DragLayer {
        QImage under;
        // Null unless more graphics than kMaxGraphicsRepaintedOverADrag lie over the moving ones.
        QImage over;
        // In drawing order: from the lowest moving graphic to the highest, and over it (empty with
        // `over`). Held: a graphic the page lets go of during the drag is still painted safely.
        std::vector<FGraphicPtr> between;
        std::vector<FGraphicPtr> above;
        // Where steps composited `over`.
        std::optional<DirtyRect> composited;
    };
    std::unique_ptr<DragLayer> dragLayer;

    // A content paint in slices: of the page, how far its drawing list is painted (and filed again
    // in the spatial index, which every full paint renews), and its length when the paint began; of
    // the graphics waiting in unpaintedContent, how many of them are painted; or a re-record of an
    // area (see beginSlicedRerecord), how many of its graphics are painted.
    struct SlicedContent {
        std::weak_ptr<FPage> page;
        bool ofWaiting = false;
        bool ofRerecord = false;
        // Of a re-record: the picture the area will show, from the background up; the area, in
        // whole pixels (none: the whole picture); the graphics that meet it, in drawing order, and
        // the drawing list they came from, held so that none goes before it is painted.
        QImage picture;
        // The rows of `picture` the background is still to be copied into.
        int groundRows = 0;
        int groundEnd = 0;
        std::optional<QRect> region;
        std::vector<FGraphic*> graphics;
        QList<FGraphicPtr> held;
        qsizetype length = 0;
        qsizetype next = 0;
        // Measured as the paint goes, so that each slice ends near its deadline.
        double usPerGraphic = 0;
        qsizetype lastCount = 0;
        // Of the waiting graphics: where they paint, and whether the next frame is asked for.
        std::optional<DirtyRect> area;
        bool frameAsked = false;
        // How many graphics a slice with `budgetUs` to go takes: the first slice measures, later
        // ones take what fits, growing at most twofold.
        [[nodiscard]] qsizetype sliceLength(double budgetUs) const;
        void measured(qsizetype count, double tookUs);
    };
    // Recorded into the content but not painted there yet, in drawing order (see recordIntoContent).
    std::vector<FGraphicPtr> unpaintedContent;
    // Paints what waits: all of it, or with a deadline (a frame's read) many in slices.
    void paintUnpaintedContent(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
    void paintIntoContent(std::vector<FGraphicPtr>::const_iterator from,
                          std::vector<FGraphicPtr>::const_iterator to);
    // After this frame, one that shows the content where the waiting graphics paint, or that
    // paints the next slice of a re-record.
    void askFrameForWaiting();
    // A re-record of `region` (none: the whole picture) from the background and `graphics`, too
    // many to paint within one frame: they are painted in slices into a picture of their own,
    // while the content (and so the screen) goes on showing what it showed, and the last slice
    // puts the whole area into the content at once, so the screen never shows it half painted.
    // The drawer messages wait meanwhile; any other read of the content paints the rest at once.
    // False, taking nothing, when there is no memory for the picture.
    bool beginSlicedRerecord(std::optional<QRect> region, std::vector<FGraphic*>& graphics,
                             const QList<FGraphicPtr>& held);
    // The next slice of the re-record until `deadline`, or all of it.
    void paintRerecordSlice(std::optional<std::chrono::steady_clock::time_point> deadline);
    // Whether a re-record of `graphics` graphics goes in slices.
    [[nodiscard]] bool rerecordsInSlices(std::size_t graphics) const;
    // The graphics of the list that meet the region, in list order; `indexed`: found through the
    // page's spatial index (the list is its drawing list).
    std::vector<FGraphic*> meetingOf(const FGraphicListRef& list, const DirtyRect& region,
                                     bool skipInProgress, bool* indexed = nullptr);
    // What a frame shows of the content.
    FSimpleDrawLayer* getContentLayerForFrame();
    // The graphic manager whose page the content picture was last painted whole from, and its count
    // of filings then or after the graphics recordNewIntoContent recorded since.
    std::weak_ptr<FGraphicManager> contentManager;
    std::uint64_t contentFilings = 0;
    // Expires with the painter: tasks it left with the scheduler do nothing after it.
    std::shared_ptr<int> alive = std::make_shared<int>();

    bool slicedContentRequested = false;
    std::unique_ptr<SlicedContent> slicedContent;
    void finishSlicedContent();
    // A drag step from the drag layers; false when there are none for it.
    bool composeDragStep(QPainter& canvas, const FRedrawModel& model);

    // Fills `drawers` in the fixed order (its own source file).
    void makeDrawers();

    // A drawer step may have moved or reshaped its action's graphics: the spatial index files them
    // under their new bounds before the repaint looks them up.
    void refileGeometry(const KIVDrawerMessage& message);
    void doingWithRedraw();
    void doingWithResizeLayer();
    void doingWithPageChange(const KIVDrawerMessage& message);
    void doingWithChangeBG();
    void doingWithPageReset(const KIVDrawerMessage& message);
    void doingWithUpdateGraphic(const KIVDrawerMessage& message);
    void doingWithSendAction(const KIVDrawerMessage& message);
    void doingOnEnterDraw();
    // Whether a message about an action of a page that is not on screen must be dropped.
    [[nodiscard]] bool isForAnotherPage(const KIVDrawerMessage& message) const;

    void paintFrame(QPainter& canvas, const QSizeF& size);
    void clearScreenRepaintFields();
    void drawContent(QPainter& canvas);
    void drawBackground(QPainter& canvas);
    // Re-records the content from the background and the lists, and shows it. Every re-recording
    // starts from an empty layer: replaying the old content would keep deleted or expired graphics
    // wherever the background is transparent. Graphics still being drawn are left out, as in the
    // full redraw: their own steps paint them live.
    void rerecordContent(QPainter& canvas, const FRedrawModel& model);
    // The area a partial repaint of the model re-records and shows, in whole pixels inside the canvas;
    // none: the whole canvas.
    [[nodiscard]] std::optional<QRectF> repaintRegion(const FRedrawModel& model) const;
    // Draws the graphics of the list that meet the region, in list order (through the page's spatial
    // index when the list is its drawing list).
    void drawMeeting(QPainter& canvas, const FGraphicListRef& list, const DirtyRect& region,
                     bool skipInProgress);
    // The frame without the name labels.
    void composeFrame(QPainter& canvas, const QSizeF& size);
    // Name labels have one place in the z order, over everything, in every kind of frame; the
    // content layer never holds them, so a label expiring needs no re-recording.
    void drawNameLabels(QPainter& canvas);
    // The bounds of the labels shown, hidden or moved since the last frame, where they were and are.
    [[nodiscard]] std::vector<DirtyRect> changedLabelAreas() const;
    // The labels the last frame showed, with their bounds then.
    std::vector<std::pair<std::shared_ptr<FGraphic>, DirtyRect>> paintedLabels;
    void compose(QPainter& canvas, const FRedrawModel& model);
    void _onStartDraw(QPainter& canvas, const FRedrawModel& model);
    void _onDoingDraw(QPainter& canvas, const FRedrawModel& model);
    void _onEndDraw(QPainter& canvas, const FRedrawModel& model);
    void _onUndoDraw(QPainter& canvas, const FRedrawModel& model);
    void _onRedoDraw(QPainter& canvas, const FRedrawModel& model);
    void _onInvalidateDraw(QPainter& canvas, const FRedrawModel& model);
    void _onAddNameDraw(QPainter& canvas, const FRedrawModel& model);
    void _onReCreateDraw(QPainter& canvas, const FRedrawModel& model);
    void _allRedraw(QPainter& canvas, const FRedrawModel& model);
};
