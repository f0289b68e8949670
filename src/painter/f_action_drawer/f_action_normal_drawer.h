#pragma once

#include <QList>
#include <QPainter>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "message/kiv_drawer_message.h"
#include "painter/f_action_drawer/drawer_context.h"
#include "platform/dirty_rect.h"
#include "ui/f_drawer_type.h"
#include "ui/f_redraw_model.h"
#include "ui/redraw_task.h"

class FGraphic;
class FGraphicManager;
class FPage;

// Base of the drawers: a drawer lists the message ids it handles (no id belongs to two drawers) and
// turns each such message into an update of its action and a repaint. The helpers below are the
// steps every drawer shares: the page's lists as handed to a repaint, widening an area by the name
// labels, recording into the content layer and posting the redraw task.
class FActionNormalDrawer {
public:
    // `painter` (the painter, as the drawer sees it) owns the drawer.
    explicit FActionNormalDrawer(DrawerContext* painter);
    virtual ~FActionNormalDrawer();
    FActionNormalDrawer(const FActionNormalDrawer&) = delete;
    FActionNormalDrawer& operator=(const FActionNormalDrawer&) = delete;

    DrawerContext* whiteboardPainter;
    // Appended by each drawer's constructor, in registration order.
    std::vector<int> handledTypes;
    // Handed with every redraw task; the composition draws with the graphics' own paints.
    QPainter::CompositionMode paint = QPainter::CompositionMode_Source;

    [[nodiscard]] bool handles(int messageType) const;

    // Runs the step of a message whose id the drawer lists; other ids do nothing.
    virtual void doingWithMessage(const KIVDrawerMessagePtr& message);

    // The graphic manager's own lists (the repaint reads them as they are when it runs), or a shared
    // empty list when the page or its manager is gone.
    [[nodiscard]] static FGraphicListRef drawingListOf(const std::shared_ptr<FPage>& page);
    [[nodiscard]] static FGraphicListRef allGraphicsOf(const std::shared_ptr<FPage>& page);
    [[nodiscard]] static FGraphicListRef inProgressListOf(const std::shared_ptr<FPage>& page);
    [[nodiscard]] static FGraphicListRef nameLabelsOf(const std::shared_ptr<FPage>& page);

protected:
    // The area grown by the bound of every visible name label of the page; none stays none.
    [[nodiscard]] static std::optional<DirtyRect> widenByVisibleLabels(const std::optional<DirtyRect>& area,
                                                                       const std::shared_ptr<FPage>& page);
    // The area grown by the graphic's bound as its geometry is now. Some shapes rebuild the path
    // their bound is read from only when painted; a repaint clipped to the area must still cover
    // them, so the path is brought up to date first. None stays none.
    [[nodiscard]] static std::optional<DirtyRect> withCurrentBound(const std::optional<DirtyRect>& area,
                                                                   const std::shared_ptr<FGraphic>& graphic);
    // The union of the graphics' bounds (hidden ones included), none for no graphics.
    [[nodiscard]] static std::optional<DirtyRect> boundsOf(const QList<std::shared_ptr<FGraphic>>& graphics);
    // The bounds of the page's visible name labels, in list order.
    [[nodiscard]] static std::vector<DirtyRect> visibleLabelBounds(const std::shared_ptr<FPage>& page);

    // Adds the graphics (hidden ones draw nothing) on top of the content picture.
    void recordIntoContent(const std::vector<std::shared_ptr<FGraphic>>& graphics);
    // The same for graphics of `page` that the content picture may already hold (see
    // DrawerContext); false when they were not recorded.
    bool recordNewIntoContent(const std::shared_ptr<FPage>& page,
                              const std::vector<std::shared_ptr<FGraphic>>& graphics);

    // Posts one redraw task for an area: the task's dirty list comes from the painter's
    // dirty-rectangle bookkeeping and its paint is the drawer's; the other fields are the caller's.
    void postRect(const DirtyRect& area, RedrawTask task);
    // The same for a list of areas.
    void postRects(std::vector<DirtyRect> areas, RedrawTask task);
    // Repaints the area an undo or redo step returned (none: nothing to do) over the page's drawing
    // list, in z order.
    void postUndoRedo(const std::optional<DirtyRect>& area, FDrawerType drawerType,
                      const std::shared_ptr<FPage>& page, std::shared_ptr<FGraphic> liveGraphic = nullptr);
    // A full rebuild of the layers from the selected page at the next paint.
    void requestFullRedraw();
};
