/*
 * Turns a JSON page entry into a page, choosing loaders by number from maps that are still empty
 * when the constructor here ends. load() checks the id, creates the page and asks loadBackground()
 * for a drawable, whose loader is picked by "bgt". A picture goes another way from there: its
 * drawable only supplies a URL and a colour, and startPictureBackground() hands these to the page
 * with a downloader.
 */
#include "parser/page/f_page_loader.h"

#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

FPageLoader::FPageLoader() : repository(WhiteboardImageDownloader::make()) {}

void FPageLoader::addGraphicLoader(int type, std::shared_ptr<FGraphicLoader> loader) {
    graphicLoaders[type] = std::move(loader);
}

std::shared_ptr<FGraphicLoader> FPageLoader::getGraphicLoader(int type) const {
    const auto it = graphicLoaders.find(type);
    return it == graphicLoaders.end() ? nullptr : it->second;
}

std::shared_ptr<FPageBgLoader> FPageLoader::getBgLoader(int type) const {
    const auto it = bgLoaders.find(type);
    return it == bgLoaders.end() ? nullptr : it->second;
}

FPageBgDrawablePtr FPageLoader::loadBackground(const ordered_json& entry) const {
    const auto* bgt = RecordRead::find(entry, "bgt");
    // A "bgt" of 3.0 is a JSON float, not an integer, so it gives no background, as a missing one
    // does.
    if (!bgt || !bgt->is_number_integer()) return nullptr;
    const auto loader = getBgLoader(bgt->get<int>());
    if (!loader) return nullptr;
    // An entry without a "bg" map reads as an empty record: the kind's defaults.
    const auto* bg = RecordRead::find(entry, "bg");
    return loader->load(bg && bg->is_object() ? *bg : ordered_json::object());
}

void FPageLoader::startPictureBackground(const FPagePtr& page, const FPagePathBitmapDrawable& picture) const {
    if (!page) return;
    if (!WhiteboardImageDownloader::isDownloadableUrl(picture.imageUrl)) {
        if (!picture.imageUrl.isEmpty()) {
            WbLog::log(QStringLiteral("---f picture background refused (not http or https): ") + picture.imageUrl);
        }
        return;
    }
    // Each page downloads apart, so a page's new picture cancels only its own older download.
    std::shared_ptr<WhiteboardImageDownloader> downloader = repository ? repository->forPage(page->id) : nullptr;
    // Falls back to the shared downloader when there is none for the page; with no repository the
    // page gets a null one.
    if (!downloader) downloader = repository;
    page->setUrlBackground(picture.imageUrl, picture.bgColor, downloader,
                           [] { WbLog::log(QStringLiteral("背景设置成功！")); });
}

FPagePtr FPageLoader::load(const ordered_json& entry) const {
    const auto* id = RecordRead::find(entry, "id");
    if (!id || !id->is_string()) return nullptr;
    FPagePtr page = FPage::create();
    // Set before the background, because startPictureBackground() picks the downloader by
    // page->id.
    page->id = id->get<QString>();
    if (const FPageBgDrawablePtr bg = loadBackground(entry)) {
        // Goes by the drawable's class, not by the "bgt" number.
        if (const auto picture = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(bg)) {
            startPictureBackground(page, *picture);
        } else {
            page->setBackground(bg);
        }
    }
    // A missing or non-integer value is no error: the page keeps what FPage::create() gave it.
    if (const auto* v = RecordRead::find(entry, "bmmem"); v && v->is_number_integer()) page->bmmem = v->get<qint64>();
    if (const auto* v = RecordRead::find(entry, "bcmem"); v && v->is_number_integer()) page->bcmem = v->get<qint64>();
    return page;
}
