#pragma once

#include <QString>
#include <functional>
#include <optional>

// Fetches a background picture into a local directory. Answers once with a local file path or an
// error text, or not at all when a newer download through the same downloader cancelled it. The
// screen's picture repository implements it; tests use small fakes.
class WhiteboardImageDownloader {
public:
    using Callback = std::function<void(std::optional<QString> path, std::optional<QString> error)>;

    virtual ~WhiteboardImageDownloader() = default;

    virtual void downloadWhiteboardImage(const QString& url, const QString& directory, Callback callback) = 0;
};
