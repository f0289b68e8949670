#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <glm/mat4x4.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphic/heap_matrix.h"
#include "graphic/sparse_text.h"
#include "platform/dirty_rect.h"
#include "platform/json_qstring.h"
#include "platform/wb_random.h"

class FUserInfo;
class FGraphic;
using FGraphicPtr = std::shared_ptr<FGraphic>;

// Base of every drawn object of a page. Geometry is kept in relative units of the canvas (x / W,
// y / H, see canvasSize()); pixels are recomputed whenever the graphic is painted, measured,
// hit-tested or transformed, so a resized canvas rescales everything.
class FGraphic {
public:
    FGraphic();
    virtual ~FGraphic();
    FGraphic(const FGraphic&) = delete;
    FGraphic& operator=(const FGraphic&) = delete;

    // Kinds: how the graphic manager files a graphic.
    static constexpr int kindNormal = 0;
    static constexpr int kindFinishedTrace = 1;
    static constexpr int kindInProgress = 2;
    static constexpr int kindNameLabel = 3;

    QString gid;
    SparseText targetGid;  // on a name label: the gid of the labelled graphic
    std::shared_ptr<FUserInfo> userInfo;
    int index = -1;
    int kind = kindNormal;
    bool visible = true;
    bool inProgress = false;

protected:
    bool creationApplied = true;

public:
    HeapMatrix transformMatrix;  // drawer pixels
    HeapMatrix relativeMatrix;   // translation in relative units
    QPointF nameLabelStartPoint{0.0, 0.0};  // relative units
    int curWidth = 0;                       // whiteboard size the graphic was made against
    int curHeight = 0;
    // Kept by the page's spatial index: where it holds this graphic's entry (-1: nowhere), so that
    // filing a graphic never rehashes a table of all of them.
    int spatialSlot = -1;
    // Kept by the page's graphic manager: its count of filings when it filed this graphic into its
    // lists (0: never filed), so that the graphics filed after some moment can be told apart.
    std::uint64_t filedAt = 0;

    // --- operations each class supplies or overrides ---
    [[nodiscard]] virtual int getType() const = 0;
    // Nothing when hidden; else prepareToPaint, then onDraw inside transformMatrix.
    virtual void draw(QPainter& canvas);
    // Paints in drawer pixels, before the transform, from what prepareToPaint built.
    virtual void onDraw(QPainter& canvas) = 0;
    // Builds what a paint reads (paths at the current canvas size and size ratio, colours with the
    // current alpha). A painter that paints one graphic on several threads at once calls it first,
    // on the thread that owns the graphic, then paints with drawPrepared.
    virtual void prepareToPaint() {}
    // The canvas went from `from` to `to` pixels: what the graphic keeps in pixels follows, hidden
    // or not, so its bound is right before it is painted again. prepareToPaint by default.
    virtual void fitToCanvas(QSizeF from, QSizeF to);
    // draw without prepareToPaint. Changes nothing when paintsReadOnly: threads may share it.
    void drawPrepared(QPainter& canvas);
    // Whether drawPrepared changes nothing. False for the tool graphics whose paint uses up state.
    [[nodiscard]] virtual bool paintsReadOnly() const { return true; }
    // Painting for the PNG export; draw by default.
    virtual void snapShot(QPainter& canvas);
    // Drawer pixels, transform and stroke included: the dirty and hit rectangle.
    [[nodiscard]] virtual DirtyRect getBound() const = 0;
    // A new graphic of the same class with a clone id; none for the tool graphics.
    [[nodiscard]] virtual FGraphicPtr clone() const;
    // {"index": index}; classes add their keys (colours as colour text).
    [[nodiscard]] virtual ordered_json getProps() const;
    // Applies a property map. Classes validate every key they read first and only then apply,
    // so an invalid value throws (std::invalid_argument) and changes nothing.
    virtual void modify(const ordered_json& props);
    // transformMatrix = m x transformMatrix; relativeMatrix follows.
    virtual void transform(const glm::dmat4& m);
    // Bakes transformMatrix into the class's transformed geometry.
    virtual void transformEnd() {}
    // Hit test of the point or segment a-b, drawer pixels. False for the tool graphics.
    [[nodiscard]] virtual bool intersect(QPointF a, QPointF b) const;
    // Whether the lasso path (drawer pixels) holds one of the transformed vertices.
    [[nodiscard]] virtual bool intersectPath(const QPainterPath& path) const;
    virtual void release() {}
    virtual void unload() {}
    virtual void reload() {}

    // --- visibility decided by the history ---
    // A graphic is shown only while the action that made it is applied and no applied hiding action
    // (delete, clear-all, erasure) holds it. Each action sets its own part and `visible` follows, so
    // undo and redo by different authors, in any order, give the same picture on every board.
    // Writing `visible` directly stays possible for what the history does not track (labels, tools).
    void setCreationApplied(bool applied);
    // Idempotent: hiding twice by the same action needs one unhide.
    void hideBy(std::uint64_t hiderKey);
    void unhideBy(std::uint64_t hiderKey);
    [[nodiscard]] bool isCreationApplied() const { return creationApplied; }
    [[nodiscard]] bool isHiddenBy(std::uint64_t hiderKey) const;

    // --- shared helpers ---
    void setTransformMatrix(const std::optional<glm::dmat4>& matrix);
    void setRelativeMatrix(const std::optional<glm::dmat4>& matrix);
    // After a canvas-size change: transformMatrix from relativeMatrix and the current canvas
    // size. Kept as it is while the canvas size is not positive.
    void updateTransformMatrix();
    virtual void setCanvasSize(int width, int height);
    void setNameLabelStartPointF(double x, double y);
    // Three numbers 65..89 from the process's random source, written one after another (six digits).
    [[nodiscard]] static QString generateCloneGraphicId();
    // gid + "_c_" + generateCloneGraphicId() + "_" + (now ms % 100).
    [[nodiscard]] QString makeCloneGid() const;
    // r times the larger column length of the matrix's 2 x 2 part.
    [[nodiscard]] static double mapRadius(const glm::dmat4& matrix, double r);
    static void debugMatrix(const glm::dmat4& matrix);

    // Relative units. W x H from GlobalDataManager and curWidth x curHeight; never negative or
    // non-finite (0 x 0 for a zero drawer, or on an infinite board before setCanvasSize).
    [[nodiscard]] QSizeF canvasSize() const;
    // Both sides positive: relative <-> pixel conversions are meaningful.
    [[nodiscard]] bool hasCanvasSize() const;
    [[nodiscard]] QPointF toPixel(QPointF relative) const;
    // Pixels to relative units; 0 on an axis whose canvas side is not positive.
    [[nodiscard]] QPointF toRelative(QPointF pixel) const;
    [[nodiscard]] double toPixelX(double relativeX) const;
    [[nodiscard]] double toPixelY(double relativeY) const;
    [[nodiscard]] double toRelativeX(double pixelX) const;
    [[nodiscard]] double toRelativeY(double pixelY) const;
    // GlobalDataManager::getSizeRadio: whiteboard pixels to drawer pixels.
    [[nodiscard]] static double sizeRadio();

protected:
    void refreshVisible() { visible = creationApplied && (!hiders || hiders->empty()); }
    void clearHiders() { hiders.reset(); }

private:
    // Keys of the applied actions hiding this graphic; most graphics are never hidden.
    std::unique_ptr<std::vector<std::uint64_t>> hiders;

protected:

    // For clone(): the clone id, the canvas size and copies of both matrices.
    void copyBaseTo(FGraphic& copy) const;
    // The base key: "index" when present must be an integer (else std::invalid_argument).
    [[nodiscard]] static std::optional<int> readIndexProp(const ordered_json& props);
};
