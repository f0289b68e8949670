#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "graphic/f_graphic.h"
#include "graphic/graphic_id_set.h"
#include "graphic/graphic_spatial_index.h"
#include "graphic/name_label_checker.h"

class FPage;
class FUserInfo;

// One per page: the page's graphics in z order (drawingList[0] at the back), the graphics being
// drawn, the name labels, lookups, z-order operations, auto colour and the name-label checker.
class FGraphicManager {
public:
    explicit FGraphicManager(std::weak_ptr<FPage> page);
    ~FGraphicManager();
    FGraphicManager(const FGraphicManager&) = delete;
    FGraphicManager& operator=(const FGraphicManager&) = delete;

    QList<FGraphicPtr> allGraphics;     // kinds 0 and 1, in the order added
    QList<FGraphicPtr> drawingList;     // painted, in z order: normal graphics and name labels
    QList<FGraphicPtr> inProgressList;  // kind 2
    QList<FGraphicPtr> nameLabels;      // kind 3; also the checker's label list
    // Every graphic filed, by its gid (a graphic keeps its gid while filed); cleared name labels keep
    // their gids taken.
    GraphicIdSet gidSet;
    std::map<QString, QString> userLabelColors;  // user id -> colour text
    std::map<QString, qint64> userLabelTimes;    // user id -> ms of the last label request
    QList<FGraphicPtr> autoColorGraphics;        // implementers of FAutoUpdateColorInterface
    std::weak_ptr<FPage> page;
    std::unique_ptr<NameLabelChecker> nameLabelChecker;
    std::map<FGraphicPtr, int> savedIndices;  // positions saved by bringToFrontTemporary
    // The drawing list's graphics by place, for repaints of small areas.
    GraphicSpatialIndex spatialIndex;
    // Graphics filed so far (see FGraphic::filedAt).
    std::uint64_t filings = 0;

    // The name-label colours, given in turn to users across all pages.
    static const QStringList colors;
    static inline int colorIndex = 0;

    // Files the graphic by kind; a duplicate id is logged and refused. Returns the length of
    // drawingList afterwards.
    int addGraphic(const FGraphicPtr& graphic);
    // Benchmarks: while set, every addGraphic measures its thread's CPU time and keeps the longest
    // here, in milliseconds.
    static inline double* longestAddMs = nullptr;
    void removeGraphic(const FGraphicPtr& graphic);
    // Room for `count` more graphics, made now: a page about to receive that many (a join) then
    // files each without growing a container on the way.
    void reserve(qsizetype count);

    [[nodiscard]] FGraphicPtr getGraphicById(const QString& id) const;
    // The name label whose targetGid is the id.
    [[nodiscard]] FGraphicPtr getNameLableGraphicById(const QString& id) const;

    void bringToFront(const QList<FGraphicPtr>& graphics);
    void sendToBack(const QList<FGraphicPtr>& graphics);
    // Places in the stack count the page's graphics only: name labels stand in the drawing list at
    // moments of their own on each board and are painted over everything, and a selection frame is
    // this board's alone, so neither takes a place.
    // The graphic's place from the back (0), or -1 when it is not in the drawing list.
    [[nodiscard]] int stackPosition(const FGraphicPtr& graphic) const;
    // The places of the given graphics (those in the drawing list) in one pass. `resting`: as they
    // stand once every selection lifted by bringToFrontTemporary is put back, the place every
    // other board has them in.
    [[nodiscard]] QHash<const FGraphic*, int> stackPositions(const QList<FGraphicPtr>& graphics,
                                                             bool resting) const;
    // Puts each graphic, in ascending index order, at the place its index names (clamped).
    void restoreOrder(const QList<FGraphicPtr>& graphics);
    void bringToFrontTemporary(const QList<FGraphicPtr>& graphics);
    void restoreFromFront(const QList<FGraphicPtr>& graphics);
    void clearRestoreFlags(const QList<FGraphicPtr>& graphics);

    // At most one name label per user every 3100 ms; every call counts as a request.
    [[nodiscard]] bool canBeCreateNameLabel(const FUserInfo& user);
    // The user's label colour on this page (colour text).
    [[nodiscard]] QString getNextColor(const QString& userId);

    [[nodiscard]] static bool canBeAdd2AutoUpdateColorSet(const FGraphic* graphic);
    void addGraphic2AutoUpdateColorSet(const FGraphicPtr& graphic);
    void updateAutoColorGraphics();
    // Black on the light background, white on any other; nothing on an infinite board or
    // without a background. Only graphics whose colour is still pure black or white follow.
    static void updateAutoColorGraphic(const FGraphicPtr& graphic, const FPage* page);

    void clearAllNameLabel();
    void clearAll();
    void unload();
    void reload();

    // Tests: back to the first colour.
private:
    int fileGraphic(const FGraphicPtr& graphic);
    qsizetype reservedFor = 0;  // the drawing list's length that reserve made room for

public:
    static void resetColorIndexForTest() { colorIndex = 0; }
};
