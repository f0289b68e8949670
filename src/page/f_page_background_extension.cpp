#include <QDir>
#include <QImageReader>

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
    // The answer may come after the page was dropped (a new history replaces whole page managers):
    // then there is nobody left to give the picture to.
    const std::weak_ptr<FPage> weak = weak_from_this();
    repository->downloadWhiteboardImage(
        url, QDir::tempPath(),
        [weak, url, bgColor, completion = std::move(completion)](std::optional<QString> path,
                                                                 std::optional<QString> error) {
            const auto page = weak.lock();
            if (!page) {
                WbLog::log(QStringLiteral("切换pic背景出错 -> ") + QStringLiteral("page is gone"));
                return;
            }
            if (!path || path->isEmpty()) {
                WbLog::log(QStringLiteral("切换pic背景出错 -> ") + error.value_or(QString()));
                return;
            }
            // Only the header is read here; a picture the board will not decode never replaces
            // the background the page has.
            QImageReader header(*path);
            if (const QString refused = PictureReader::refusal(header); !refused.isEmpty()) {
                WbLog::log(QStringLiteral("切换pic背景出错 -> ") + url + QStringLiteral(": ") + refused);
                return;
            }
            if (auto picture = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(page->bgDrawable)) {
                picture->localPath = *path;
                picture->imageUrl = url;
                picture->bgColor = bgColor;
                page->loadPictureWhenShown(*picture);
                page->pageThumbnail.notify();
            } else {
                auto fresh = std::make_shared<FPagePathBitmapDrawable>();
                fresh->localPath = *path;
                fresh->imageUrl = url;
                fresh->bgColor = bgColor;
                page->setBackground(fresh);
            }
            if (completion) completion();
            WbLog::log(QStringLiteral("切换pic背景成功 -> ") + *path);
        });
}
