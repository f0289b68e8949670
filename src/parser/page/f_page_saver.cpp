/*
 * Builds the JSON entry of a page, choosing the background's saver by the number the drawable
 * itself reports. A background without a saver is left out with no error, and FPageLoader then
 * reads the entry as having none.
 */
#include "parser/page/f_page_saver.h"

#include "page/f_page.h"

FPageSaver::FPageSaver() = default;

void FPageSaver::addGraphicSaver(int type, std::shared_ptr<FGraphicSaver> saver) {
    graphicSavers[type] = std::move(saver);
}

std::shared_ptr<FGraphicSaver> FPageSaver::getGraphicSaver(int type) const {
    const auto it = graphicSavers.find(type);
    return it == graphicSavers.end() ? nullptr : it->second;
}

std::shared_ptr<FPageBgSaver> FPageSaver::getBgSaver(int type) const {
    const auto it = bgSavers.find(type);
    return it == bgSavers.end() ? nullptr : it->second;
}

ordered_json FPageSaver::savePageEntry(const FPage& page) const {
    ordered_json entry = ordered_json::object();
    entry["id"] = page.id;
    entry["bmmem"] = page.bmmem;
    entry["bcmem"] = page.bcmem;
    if (page.bgDrawable) {
        if (const auto saver = getBgSaver(page.bgDrawable->getType())) {
            // Written together with "bg": the loader picks by "bgt", and would read a lone "bgt"
            // as that kind's defaults.
            entry["bgt"] = page.bgDrawable->getType();
            entry["bg"] = saver->save(page.bgDrawable);
        }
    }
    return entry;
}
