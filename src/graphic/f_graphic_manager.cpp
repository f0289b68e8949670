#include "graphic/f_graphic_manager.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic_type.h"
#include "model/f_constants.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "page/f_page.h"
#include "page/interface/f_page_bg_drawable.h"
#include "platform/wb_log.h"

const QStringList FGraphicManager::colors = {QStringLiteral("#077DFF"), QStringLiteral("#24B353"),
                                             QStringLiteral("#FF4F47")};

namespace {

constexpr QRgb kOpaqueBlack = 0xFF000000u;
constexpr QRgb kOpaqueWhite = 0xFFFFFFFFu;

QList<FGraphicPtr> sortedByIndex(const QList<FGraphicPtr>& graphics, bool ascending) {
    QList<FGraphicPtr> copy = graphics;
    std::stable_sort(copy.begin(), copy.end(), [ascending](const FGraphicPtr& a, const FGraphicPtr& b) {
        return ascending ? a->index < b->index : a->index > b->index;
    });
    return copy;
}

// Whether a graphic of the drawing list counts as a place in the stack.
bool takesPlace(const FGraphicPtr& g) {
    return g->kind != FGraphic::kindNameLabel && g->getType() != FGraphicType::typeSelected;
}

// Doubles the list's room once it is `eighths` full, moving the graphics over. The page's lists
// grow in step, so left to themselves they would all move their graphics in the same call; at
// thresholds of their own each moves in a call of its own.
template <class List>
void growAhead(List& list, qsizetype eighths) {
    const qsizetype room = list.capacity();
    if (room < 1024 || list.size() * 8 < room * eighths) return;
    List bigger;
    bigger.reserve(room * 2);
    for (auto& g : list) bigger.append(std::move(g));
    list.swap(bigger);
}

}  // namespace

FGraphicManager::FGraphicManager(std::weak_ptr<FPage> page_)
    : page(std::move(page_)), nameLabelChecker(std::make_unique<NameLabelChecker>(page, &nameLabels)) {}

FGraphicManager::~FGraphicManager() = default;

int FGraphicManager::addGraphic(const FGraphicPtr& graphic) {
    if (!longestAddMs) return fileGraphic(graphic);
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double start = cpuMs();
    const int length = fileGraphic(graphic);
    *longestAddMs = std::max(*longestAddMs, cpuMs() - start);
    return length;
}

int FGraphicManager::fileGraphic(const FGraphicPtr& graphic) {
    if (!graphic) {
        return static_cast<int>(drawingList.size());
    }
    if (gidSet.contains(graphic->gid)) {
        WbLog::log(QStringLiteral("graph with ID ") + graphic->gid +
                   QStringLiteral(" already exists, skipping."));
        return static_cast<int>(drawingList.size());
    }
    // A gid not filed is a graphic in none of the lists (a graphic keeps its gid while filed): it
    // goes to their ends without a pass over them, which a history of many graphics would pay once
    // per graphic.
    gidSet.insert(graphic);
    graphic->filedAt = ++filings;
    // Past the room made for a join the lists grow as graphics come.
    if (drawingList.size() >= reservedFor) {
        growAhead(allGraphics, 4);
        growAhead(autoColorGraphics, 6);
    }
    if (canBeAdd2AutoUpdateColorSet(graphic.get())) autoColorGraphics.append(graphic);
    if (graphic->kind == FGraphic::kindNameLabel) {
        nameLabels.append(graphic);
        drawingList.append(graphic);
        nameLabelChecker->startIfNecessary();
    } else if (graphic->kind == FGraphic::kindInProgress) {
        inProgressList.append(graphic);
    } else {
        if (drawingList.isEmpty()) {
            graphic->index = 0;
            drawingList.append(graphic);
            spatialIndex.insert(graphic);
        } else if (spatialIndex.contains(graphic.get())) {
            WbLog::log(QStringLiteral("FGraphicManager 已经添加过了,trace类型"));
            // It keeps its place in the drawing list, and so in the index: filed again at the front,
            // a partial repaint would paint it over graphics a full redraw paints over it.
            spatialIndex.update(graphic);
        } else {
            graphic->index = static_cast<int>(drawingList.size());
            drawingList.append(graphic);
            spatialIndex.insert(graphic);
        }
        allGraphics.append(graphic);
    }
    return static_cast<int>(drawingList.size());
}

void FGraphicManager::reserve(qsizetype count) {
    if (count <= 0) return;
    gidSet.reserve(static_cast<std::size_t>(count));
    drawingList.reserve(drawingList.size() + count);
    allGraphics.reserve(allGraphics.size() + count);
    // Untouched until used: pages of graphics that are not black or white never fill it.
    autoColorGraphics.reserve(autoColorGraphics.size() + count);
    reservedFor = drawingList.size() + count;
}

void FGraphicManager::removeGraphic(const FGraphicPtr& graphic) {
    if (!graphic) {
        return;
    }
    gidSet.remove(graphic.get());
    if (graphic->kind == FGraphic::kindNameLabel) {
        if (nameLabels.contains(graphic)) {
            graphic->visible = false;
            nameLabels.removeOne(graphic);
        }
        drawingList.removeOne(graphic);
        nameLabelChecker->stopImmediately();
    } else if (graphic->kind == FGraphic::kindInProgress) {
        inProgressList.removeOne(graphic);
        drawingList.removeOne(graphic);
    } else {
        drawingList.removeOne(graphic);
        allGraphics.removeOne(graphic);
    }
    spatialIndex.remove(graphic.get());
    autoColorGraphics.removeOne(graphic);
}

FGraphicPtr FGraphicManager::getGraphicById(const QString& id) const {
    // Every graphic of the lists is filed in gidSet under the gid it keeps while filed, in progress
    // and labels included: an id not there names none of them, and a peer's list of ids that are
    // not on the page costs no pass over it.
    const FGraphicPtr* found = gidSet.find(id);
    if (!found) return nullptr;
    const FGraphicPtr& g = *found;
    // Name labels leave the lists without leaving the gids (clearAllNameLabel).
    if (g->kind == FGraphic::kindNameLabel && !nameLabels.contains(g)) return nullptr;
    return g;
}

FGraphicPtr FGraphicManager::getNameLableGraphicById(const QString& id) const {
    for (const auto& g : drawingList) {
        if (g->targetGid == id) {
            return g;
        }
    }
    return nullptr;
}

void FGraphicManager::bringToFront(const QList<FGraphicPtr>& graphics) {
    for (const auto& g : sortedByIndex(graphics, true)) {
        if (drawingList.removeOne(g)) {
            drawingList.append(g);
        }
    }
    spatialIndex.resequence(drawingList);
}

void FGraphicManager::sendToBack(const QList<FGraphicPtr>& graphics) {
    for (const auto& g : sortedByIndex(graphics, false)) {
        if (drawingList.removeOne(g)) {
            drawingList.prepend(g);
        }
    }
    spatialIndex.resequence(drawingList);
}

int FGraphicManager::stackPosition(const FGraphicPtr& graphic) const {
    int place = 0;
    for (const auto& g : drawingList) {
        if (g == graphic) return place;
        if (takesPlace(g)) ++place;
    }
    return -1;
}

QHash<const FGraphic*, int> FGraphicManager::stackPositions(const QList<FGraphicPtr>& graphics, bool resting) const {
    QSet<const FGraphic*> wanted;
    for (const auto& g : graphics) wanted.insert(g.get());
    QHash<const FGraphic*, int> places;
    const auto count = [&](const QList<FGraphicPtr>& list) {
        int place = 0;
        for (const auto& g : list) {
            if (wanted.contains(g.get())) places.insert(g.get(), place);
            if (takesPlace(g)) ++place;
        }
    };
    if (!resting || savedIndices.empty()) {
        count(drawingList);
        return places;
    }
    // The list restoreFromFront of every lifted graphic would leave: the others in their order, each
    // lifted one put back at its saved position, lowest first.
    std::vector<std::pair<int, FGraphicPtr>> lifted;
    QSet<const FGraphic*> liftedSet;
    for (const auto& g : drawingList) {
        const auto it = savedIndices.find(g);
        if (it == savedIndices.end()) continue;
        lifted.emplace_back(it->second, g);
        liftedSet.insert(g.get());
    }
    std::stable_sort(lifted.begin(), lifted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<FGraphicPtr> rest;
    rest.reserve(drawingList.size());
    for (const auto& g : drawingList) {
        if (!liftedSet.contains(g.get())) rest.append(g);
    }
    QList<FGraphicPtr> put;
    put.reserve(drawingList.size());
    qsizetype next = 0;
    for (const auto& [pos, g] : lifted) {
        while (put.size() < pos && next < rest.size()) put.append(rest[next++]);
        put.append(g);
    }
    while (next < rest.size()) put.append(rest[next++]);
    count(put);
    return places;
}

void FGraphicManager::restoreOrder(const QList<FGraphicPtr>& graphics) {
    // Each graphic once, lowest index first: one listed twice would stand twice in the list.
    QList<FGraphicPtr> ordered;
    QSet<const FGraphic*> moving;
    for (const auto& g : sortedByIndex(graphics, true)) {
        if (!moving.contains(g.get())) {
            moving.insert(g.get());
            ordered.append(g);
        }
    }
    // All of them out first, then each in at its place, lowest first: taken out one at a time, a
    // graphic still standing at its old place would push a later one off the place it names.
    drawingList.removeIf([&](const FGraphicPtr& g) { return moving.contains(g.get()); });
    // The list in blocks that know how many places their graphics take: a peer's change may place
    // every graphic of the page, and each place is then found and filled without a pass over the
    // list.
    constexpr qsizetype kBlock = 64;
    struct Block {
        QList<FGraphicPtr> graphics;
        int places = 0;
    };
    std::vector<Block> blocks;
    for (qsizetype i = 0; i < drawingList.size(); ++i) {
        if (i % kBlock == 0) blocks.emplace_back();
        blocks.back().graphics.append(drawingList[i]);
        if (takesPlace(drawingList[i])) ++blocks.back().places;
    }
    for (const auto& g : ordered) {
        // Before the graphic that now holds the place, or last when no graphic holds it.
        std::size_t b = 0;
        qsizetype at = -1;
        for (int place = 0; b < blocks.size(); ++b) {
            if (place + blocks[b].places <= g->index) {
                place += blocks[b].places;
                continue;
            }
            const QList<FGraphicPtr>& list = blocks[b].graphics;
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (takesPlace(list[i]) && place++ >= g->index) {
                    at = i;
                    break;
                }
            }
            if (at >= 0) break;
        }
        if (at < 0) {
            if (blocks.empty()) blocks.emplace_back();
            b = blocks.size() - 1;
            at = blocks[b].graphics.size();
        }
        Block& block = blocks[b];
        block.graphics.insert(at, g);
        if (takesPlace(g)) ++block.places;
        if (block.graphics.size() > 2 * kBlock) {
            Block upper;
            upper.graphics = block.graphics.mid(kBlock);
            block.graphics.resize(kBlock);
            for (const auto& moved : upper.graphics) {
                if (takesPlace(moved)) ++upper.places;
            }
            block.places -= upper.places;
            blocks.insert(blocks.begin() + std::ptrdiff_t(b) + 1, std::move(upper));
        }
    }
    drawingList.clear();
    for (const Block& block : blocks) drawingList.append(block.graphics);
    spatialIndex.resequence(drawingList);
}

void FGraphicManager::bringToFrontTemporary(const QList<FGraphicPtr>& graphics) {
    QList<FGraphicPtr> collected;
    for (int i = 0; i < drawingList.size(); ++i) {
        const FGraphicPtr& g = drawingList[i];
        if (graphics.contains(g) && savedIndices.find(g) == savedIndices.end()) {
            savedIndices[g] = i;
            collected.append(g);
        }
    }
    for (const auto& g : collected) {
        drawingList.removeOne(g);
    }
    drawingList.append(collected);
    spatialIndex.resequence(drawingList);
}

void FGraphicManager::restoreFromFront(const QList<FGraphicPtr>& graphics) {
    std::vector<std::pair<FGraphicPtr, int>> saved;
    for (const auto& g : graphics) {
        const auto it = savedIndices.find(g);
        if (it != savedIndices.end()) {
            saved.emplace_back(g, it->second);
        }
    }
    std::stable_sort(saved.begin(), saved.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [g, pos] : saved) {
        if (drawingList.removeOne(g)) {
            drawingList.insert(std::min(pos, static_cast<int>(drawingList.size())), g);
        }
        savedIndices.erase(g);
    }
    spatialIndex.resequence(drawingList);
}

void FGraphicManager::clearRestoreFlags(const QList<FGraphicPtr>& graphics) {
    for (const auto& g : graphics) {
        for (auto it = savedIndices.begin(); it != savedIndices.end();) {
            if (it->first->index == g->index) {
                it = savedIndices.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool FGraphicManager::canBeCreateNameLabel(const FUserInfo& user) {
    const qint64 now = Utils::getCurrentTS();
    const auto it = userLabelTimes.find(user.veskNumber);
    const bool allowed = it == userLabelTimes.end() || now - it->second > 3100;
    userLabelTimes[user.veskNumber] = now;
    return allowed;
}

QString FGraphicManager::getNextColor(const QString& userId) {
    const auto it = userLabelColors.find(userId);
    if (it != userLabelColors.end()) {
        return it->second;
    }
    const QString color = colors[colorIndex];
    colorIndex = (colorIndex + 1) % static_cast<int>(colors.size());
    userLabelColors[userId] = color;
    return color;
}

bool FGraphicManager::canBeAdd2AutoUpdateColorSet(const FGraphic* graphic) {
    const auto* auto_ = dynamic_cast<const FAutoUpdateColorInterface*>(graphic);
    if (auto_ == nullptr) {
        return false;
    }
    const QRgb c = auto_->getGraphicColor();
    return c == kOpaqueWhite || c == kOpaqueBlack;
}

void FGraphicManager::addGraphic2AutoUpdateColorSet(const FGraphicPtr& graphic) {
    if (graphic && canBeAdd2AutoUpdateColorSet(graphic.get()) && !autoColorGraphics.contains(graphic)) {
        autoColorGraphics.append(graphic);
    }
}

void FGraphicManager::updateAutoColorGraphics() {
    const std::shared_ptr<FPage> owner = page.lock();
    for (const auto& g : autoColorGraphics) {
        updateAutoColorGraphic(g, owner.get());
    }
}

void FGraphicManager::updateAutoColorGraphic(const FGraphicPtr& graphic, const FPage* page) {
    if (page == nullptr || !page->bgDrawable || GlobalDataManager::instance().isInfinity) {
        return;
    }
    auto* auto_ = dynamic_cast<FAutoUpdateColorInterface*>(graphic.get());
    if (auto_ == nullptr) {
        return;
    }
    // A member the user has recoloured since it was filed keeps the user's colour.
    const QRgb current = auto_->getGraphicColor();
    if (current != kOpaqueBlack && current != kOpaqueWhite) {
        return;
    }
    const QRgb bg = page->bgDrawable->getBgColor().rgba();
    auto_->setGraphicColor(bg == DefaultBgColors::LightBgColor().rgba() ? kOpaqueBlack : kOpaqueWhite);
}

void FGraphicManager::clearAllNameLabel() {
    drawingList.removeIf([](const FGraphicPtr& g) { return g->getType() == FGraphicType::typeNameLabel; });
    nameLabels.clear();
    nameLabelChecker->stopImmediately();
}

void FGraphicManager::clearAll() {
    drawingList.clear();
    spatialIndex.clear();
    inProgressList.clear();
    nameLabels.clear();
    allGraphics.clear();
    gidSet.clear();
    autoColorGraphics.clear();
}

void FGraphicManager::unload() {
    clearAllNameLabel();
    for (const auto& g : drawingList) {
        g->unload();
    }
}

void FGraphicManager::reload() {
    for (const auto& g : drawingList) {
        g->reload();
    }
}
