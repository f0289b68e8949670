/*
 * Holds the process-wide hook that makes downloaders and the check on which addresses may be
 * fetched; neither of them starts a download.
 */
#include "page/interface/whiteboard_image_downloader.h"

#include <QUrl>

std::function<std::shared_ptr<WhiteboardImageDownloader>()> WhiteboardImageDownloader::factory;

std::shared_ptr<WhiteboardImageDownloader> WhiteboardImageDownloader::make() {
    return factory ? factory() : nullptr;
}

bool WhiteboardImageDownloader::isDownloadableUrl(const QString& url) {
    if (url.isEmpty()) return false;
    // Strict parsing makes a malformed address invalid instead of repairing it; a relative one
    // such as "a/b.png" has no scheme and is refused below.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}
