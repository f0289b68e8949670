#pragma once

#include <QString>
#include <map>
#include <memory>

#include "api/cancel_token.h"
#include "api/whiteboard_api_service.h"
#include "page/interface/whiteboard_image_downloader.h"

// Downloads background pictures into a cache directory, one file per URL. Downloads for different
// keys (pages) run side by side; a new download for a key cancels the older one for the same key,
// which then never reports. A body is written to a temporary file beside the cache file and renamed
// into place only when complete, so the cache never holds a torn file. Errors (each naming the URL
// and the limit or fault) go to the callback; the caller logs them.
class WhiteboardRepository : public WhiteboardImageDownloader,
                             public std::enable_shared_from_this<WhiteboardRepository> {
public:
    // Through the shared HTTP client unless another service is given.
    explicit WhiteboardRepository(std::shared_ptr<WhiteboardApiService> apiService = nullptr);

    // A larger body is refused, as soon as its Content-Length or the bytes received pass it:
    // more than any picture within the decoder's pixel limit needs.
    static constexpr qint64 kMaxPictureBytes = 8LL * 1024 * 1024;

    std::shared_ptr<WhiteboardApiService> apiService;
    // The largest body taken (tests lower it).
    qint64 maxBytes = kMaxPictureBytes;
    // The download in progress of the unkeyed requests.
    CancelTokenPtr cancelToken;

    // Unkeyed: all such downloads share one slot.
    void downloadWhiteboardImage(const QString& url, const QString& directory, Callback callback) override;
    void downloadWhiteboardImageFor(const QString& key, const QString& url, const QString& directory,
                                    Callback callback);
    // A downloader whose requests all use `key` (a page id).
    [[nodiscard]] std::shared_ptr<WhiteboardImageDownloader> forPage(const QString& key) override;

    // Lower-case hexadecimal MD5 of the UTF-8 bytes.
    [[nodiscard]] static QString md5Hash(const QString& text);
    // md5(url) "." suffix; the suffix is 1 to 8 letters or digits after the last "." of the URL's
    // path, else "png" (a URL is outside input: nothing of it may steer the file elsewhere).
    [[nodiscard]] static QString cacheFileName(const QString& url);

private:
    // The download in progress of each key; a key's entry goes when its download ends.
    std::map<QString, CancelTokenPtr> keyedTokens;

    // Empties the slot of `key` when it still holds `token`.
    void releaseSlot(const QString& key, const CancelTokenPtr& token);
};
