/*
 * Supplies the hash and slot markers that the incremental table works with, then looks graphics up
 * by the hash of their gid. The gid is read live, so a change while filed can make find() miss the
 * graphic, though remove() still reaches it by scanning for the pointer.
 */
#include "graphic/graphic_id_set.h"

#include <QHash>
#include <cstddef>
#include <memory>

namespace {

// Non-null, so that a slot which was left does not read as an empty one.
FGraphic* tombstoneAddress() { return reinterpret_cast<FGraphic*>(alignof(std::max_align_t)); }

}  // namespace

std::size_t GraphicIdSet::Traits::hash(const FGraphicPtr& graphic) { return qHash(graphic->gid); }

bool GraphicIdSet::Traits::isLeft(const FGraphicPtr& graphic) { return graphic.get() == tombstoneAddress(); }

void GraphicIdSet::Traits::leave(FGraphicPtr& graphic) {
    // Aliasing an empty owner: copying it touches no reference count.
    graphic = FGraphicPtr(std::shared_ptr<void>(), tombstoneAddress());
}

const FGraphicPtr* GraphicIdSet::find(const QString& id) const {
    // Different ids can share a hash, so the full gid is compared too.
    return graphics.find(qHash(id), [&](const FGraphicPtr& g) { return g->gid == id; });
}

void GraphicIdSet::insert(const FGraphicPtr& graphic) {
    if (!graphic) return;
    graphics.insert(graphic, qHash(graphic->gid));
}

void GraphicIdSet::remove(const FGraphic* graphic) {
    if (graphic == nullptr || graphics.size() == 0) return;
    const auto same = [&](const FGraphicPtr& g) { return g.get() == graphic; };
    FGraphicPtr* entry = graphics.find(qHash(graphic->gid), same);
    // Its id changed while it was filed: it lies elsewhere.
    if (!entry) entry = graphics.scan(same);
    if (entry) graphics.erase(entry);
}
