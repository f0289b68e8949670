#pragma once

#include <map>
#include <memory>

#include "page/f_page.h"
#include "page/interface/whiteboard_image_downloader.h"
#include "parser/action/actionManager/f_action_manager_loader.h"
#include "parser/graphic/f_graphic_loader.h"
#include "parser/page/f_page_bg_loader.h"

class FPagePathBitmapDrawable;

// The loaders of a board by type id: actions, graphics and backgrounds, and pages from page
// entries. Picture backgrounds are fetched through `repository`.
class FPageLoader {
public:
    FPageLoader();
    virtual ~FPageLoader() = default;

    std::shared_ptr<FActionManagerLoader> actionManagerLoader;
    std::map<int, std::shared_ptr<FGraphicLoader>> graphicLoaders;
    std::map<int, std::shared_ptr<FPageBgLoader>> bgLoaders;
    // This loader's picture downloader, made by the constructor (WhiteboardImageDownloader::make);
    // without one picture backgrounds are not fetched.
    std::shared_ptr<WhiteboardImageDownloader> repository;

    void addGraphicLoader(int type, std::shared_ptr<FGraphicLoader> loader);
    [[nodiscard]] std::shared_ptr<FGraphicLoader> getGraphicLoader(int type) const;
    [[nodiscard]] std::shared_ptr<FPageBgLoader> getBgLoader(int type) const;

    // A page from a page entry; none without a text "id". Its history's delegate is the caller's.
    [[nodiscard]] FPagePtr load(const ordered_json& entry) const;

    // The background of an entry's "bgt"/"bg", or none when "bgt" has no loader.
    [[nodiscard]] FPageBgDrawablePtr loadBackground(const ordered_json& entry) const;
    // Starts the download of a picture background for the page (http and https only, refused with a
    // log line; an empty URL starts nothing). The page keeps its background until the picture is
    // there.
    void startPictureBackground(const FPagePtr& page, const FPagePathBitmapDrawable& picture) const;
};
