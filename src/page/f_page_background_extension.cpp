#include <QDir>

#include "page/f_page.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "platform/picture_reader.h"
#include "platform/wb_log.h"

void FPage::setUrlBackground(const QString& url, const QColor& bgColor,
                             const std::shared_ptr<WhiteboardImageDownloader>& repository,
                             std::function<void()> completion) {
    if (!repository) {
        WbLog::log(QStringLiteral("切换pic背景出错 -> ") + QStringLiteral("no downloader"));
        return;
    }
    const quint64 request = ++urlBackgrounds;
    // The answer may come after the page was dropped (a new history replaces whole page managers):
    // then there is nobody left to give the picture to.
    const std::weak_ptr<FPage> weak = weak_from_this();
    const auto pageGone = [] { WbLog::log(QStringLiteral("切换pic背景出错 -> ") + QStringLiteral("page is gone")); };
    repository->downloadWhiteboardImage(
        url, QDir::tempPath(),
        [weak, url, bgColor, request, pageGone, completion = std::move(completion)](std::optional<QString> path,
                                                                                  std::optional<QString> error) {
            const auto page = weak.lock();
            if (!page) {
                pageGone();
                return;
            }
            if (!path || path->isEmpty()) {
                WbLog::log(QStringLiteral("切换pic背景出错 -> ") + error.value_or(QString()));
                return;
            }
            // Decoded whole before it replaces anything, so that a file the board will not or
            // cannot decode leaves the page's background as it was. A page off screen keeps only
            // the file; its picture is decoded again when it is shown.
            const bool shown = page->isLoaded || page->painter != nullptr;
            PictureReader::readLater(
                *path, shown,
                [weak, url, bgColor, request, pageGone, completion, file = *path](QImage picture, QString refused) {
                    const auto page = weak.lock();
                    if (!page) {
                        pageGone();
                        return;
                    }
                    if (page->urlBackgrounds != request) return;  // the page's newer picture answers
                    if (!refused.isEmpty()) {
                        WbLog::log(QStringLiteral("切换pic背景出错 -> ") + url + QStringLiteral(": ") + refused);
                        return;
                    }
                    page->showUrlPicture(file, url, bgColor, std::move(picture));
                    if (completion) completion();
                    WbLog::log(QStringLiteral("切换pic背景成功 -> ") + file);
                });
        });
}

void FPage::showUrlPicture(const QString& path, const QString& url, const QColor& bgColor, QImage decoded) {
    if (auto picture = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(bgDrawable)) {
        picture->localPath = path;
        picture->imageUrl = url;
        picture->bgColor = bgColor;
        loadPictureWhenShown(*picture, std::move(decoded));
        pageThumbnail.notify();
        return;
    }
    auto fresh = std::make_shared<FPagePathBitmapDrawable>();
    fresh->localPath = path;
    fresh->imageUrl = url;
    fresh->bgColor = bgColor;
    replaceBackground(fresh, std::move(decoded));
}
