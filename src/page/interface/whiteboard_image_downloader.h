#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Fetches a background picture into a local directory. Answers once with a local file path or an
// error text, or not at all when a newer download through the same downloader cancelled it. The
// screen's picture repository implements it; tests use small fakes.
class WhiteboardImageDownloader {
public:
    using Callback = std::function<void(std::optional<QString> path, std::optional<QString> error)>;

    // Makes the downloader each page loader owns; set once at start-up by the program (the board
    // library's model does not know the web client). Unset, page loaders have none and picture
    // backgrounds are not fetched.
    static std::function<std::shared_ptr<WhiteboardImageDownloader>()> factory;

    virtual ~WhiteboardImageDownloader() = default;

    virtual void downloadWhiteboardImage(const QString& url, const QString& directory, Callback callback) = 0;
    // A downloader whose newer requests cancel only older ones for the same page; none when every
    // request shares this one.
    [[nodiscard]] virtual std::shared_ptr<WhiteboardImageDownloader> forPage(const QString& pageId) {
        return nullptr;
    }

    // A new downloader from `factory`, or none without one.
    [[nodiscard]] static std::shared_ptr<WhiteboardImageDownloader> make();
    // Only web addresses (http, https, with a host) are fetched: a peer must not make the board
    // read local files or data URLs.
    [[nodiscard]] static bool isDownloadableUrl(const QString& url);
};
