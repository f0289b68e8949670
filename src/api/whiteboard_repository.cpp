/*
 * Fetches a picture over HTTP into a file named after the hash of its URL, or answers from that
 * file when it is already there. A request first takes the slot of its key, which cancels the
 * download that held it, then checks the URL, the directory and the cache before it opens a
 * transfer. From there the reply's signals drive the work: pieces are counted and written as they
 * arrive, and a refusal merely aborts the reply. Success, failure and cancellation thus all end in
 * the finished handler, which commits or drops the file.
 */
#include "api/whiteboard_repository.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <utility>

#include "api/api_client.h"

namespace {

constexpr qint64 kReadBufferBytes = 256 * 1024;

// Shares ownership of the repository, which therefore lives at least as long as a page keeps its
// downloader.
class KeyedDownloader : public WhiteboardImageDownloader {
public:
    KeyedDownloader(std::shared_ptr<WhiteboardRepository> r, QString k) : repository(std::move(r)), key(std::move(k)) {}
    void downloadWhiteboardImage(const QString& url, const QString& directory, Callback callback) override {
        repository->downloadWhiteboardImageFor(key, url, directory, std::move(callback));
    }

private:
    std::shared_ptr<WhiteboardRepository> repository;
    QString key;
};

// One download in flight: the reply, the file it streams into, and the answer still owed.
struct Transfer {
    QNetworkReply* reply = nullptr;
    std::unique_ptr<QSaveFile> file;
    // Tells a superseded download from a failed one when the reply ends.
    CancelTokenPtr token;
    WhiteboardImageDownloader::Callback callback;
    QString path;
    QString url;
    qint64 received = 0;
};

}  // namespace

WhiteboardRepository::WhiteboardRepository(std::shared_ptr<WhiteboardApiService> service)
    : apiService(service ? std::move(service) : std::make_shared<WhiteboardApiService>(&ApiClient::httpClient())) {}

QString WhiteboardRepository::md5Hash(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString WhiteboardRepository::cacheFileName(const QString& url) {
    static const QRegularExpression suffixForm(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString path = QUrl(url).path();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The path /a/pic.JPG gives JPG; /v1.2/pic gives "2/pic", whose slash fails the form, so it
    // becomes png. The query is not part of the path, yet it still counts in the hash.
    QString suffix = dot >= 0 ? path.mid(dot + 1) : QString();
    if (!suffixForm.match(suffix).hasMatch()) suffix = QStringLiteral("png");
    return md5Hash(url) + QLatin1Char('.') + suffix;
}

// The repository must already be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<WhiteboardImageDownloader> WhiteboardRepository::forPage(const QString& key) {
    return std::make_shared<KeyedDownloader>(shared_from_this(), key);
}

void WhiteboardRepository::downloadWhiteboardImage(const QString& url, const QString& directory,
                                                   Callback callback) {
    downloadWhiteboardImageFor(QString(), url, directory, std::move(callback));
}

// The token is compared because a cancelled download ends after its successor took the slot;
// clearing blindly would leave the successor beyond the reach of a later cancel.
void WhiteboardRepository::releaseSlot(const QString& key, const CancelTokenPtr& token) {
    if (key.isEmpty()) {
        if (cancelToken == token) cancelToken.reset();
        return;
    }
    const auto it = keyedTokens.find(key);
    if (it != keyedTokens.end() && it->second == token) keyedTokens.erase(it);
}

void WhiteboardRepository::downloadWhiteboardImageFor(const QString& key, const QString& url,
                                                      const QString& directory, Callback callback) {
    // Whatever this request comes to, the older one of its key is over: a late answer of it must
    // not replace what this one shows. The new token is in place before the old download is
    // aborted, whose ending then finds the slot no longer its own.
    CancelTokenPtr& slot = key.isEmpty() ? cancelToken : keyedTokens[key];
    auto token = std::make_shared<CancelToken>();
    // The reference `slot` must not be used further down: releasing the slot may erase the map
    // entry it refers to.
    const CancelTokenPtr previous = std::exchange(slot, token);
    if (previous) previous->cancel();
    const auto finish = [this, key, token] { releaseSlot(key, token); };

    const auto fail = [&](const QString& error) {
        finish();
        if (callback) callback(std::nullopt, url + QStringLiteral(": ") + error);
    };
    if (!isDownloadableUrl(url)) {
        fail(QStringLiteral("only http and https pictures are downloaded"));
        return;
    }
    if (!QDir().mkpath(directory)) {
        fail(QStringLiteral("cannot create the directory ") + directory);
        return;
    }
    const QString path = QDir(directory).filePath(cacheFileName(url));
    // Only a commit puts a file at this path, so its presence is enough. A hit calls back before
    // this function returns.
    if (QFileInfo(path).isFile()) {
        finish();
        if (callback) callback(path, std::nullopt);
        return;
    }

    // Held by the handlers connected below, so it is freed with the reply.
    auto transfer = std::make_shared<Transfer>();
    transfer->token = token;
    transfer->callback = std::move(callback);
    transfer->path = path;
    transfer->url = url;
    transfer->file = std::make_unique<QSaveFile>(path);
    if (!transfer->file->open(QIODevice::WriteOnly)) {
        fail(transfer->file->errorString());
        return;
    }
    QNetworkReply* reply = apiService->downloadImage(url, token);
    transfer->reply = reply;
    // What the socket has but this side has not taken yet stays small whatever the server sends.
    reply->setReadBufferSize(kReadBufferBytes);

    // Copied, since the handlers may outlive the repository; a later change of maxBytes does not
    // touch this download.
    const qint64 limit = maxBytes;
    const QString tooLarge = QStringLiteral("picture larger than %1 bytes").arg(limit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // With the default limit a length of 8388608 passes and 8388609 is refused. A reply that
        // announces no length is caught by the running count instead.
        if (length.isValid() && length.toLongLong() > limit) {
            WhiteboardApiService::refuse(reply, tooLarge + QStringLiteral(" (Content-Length %1)").arg(length.toLongLong()));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer, limit, tooLarge] {
        QNetworkReply* r = transfer->reply;
        const QByteArray chunk = r->readAll();
        transfer->received += chunk.size();
        // Aborting emits finished, so the handler below may run before refuse returns; nothing
        // here may use the transfer after it.
        if (transfer->received > limit) {
            WhiteboardApiService::refuse(r, tooLarge);
        } else if (transfer->file->write(chunk) != chunk.size()) {
            WhiteboardApiService::refuse(r, transfer->file->errorString());
        }
    });
    // Weak, so a running download does not keep the repository alive. If it is gone, its slots
    // went with it, and the download still completes and reports.
    const std::weak_ptr<WhiteboardRepository> weakSelf = weak_from_this();
    const QString tokenKey = key;
    QObject::connect(reply, &QNetworkReply::finished, reply, [transfer, weakSelf, tokenKey, limit, tooLarge] {
        QNetworkReply* r = transfer->reply;
        // Deletion is deferred because this code runs inside a signal of the reply.
        r->deleteLater();
        if (auto self = weakSelf.lock()) self->releaseSlot(tokenKey, transfer->token);
        if (transfer->token->isCancelled()) {
            transfer->file->cancelWriting();
            return;  // superseded: the newer download answers
        }
        QString error = WhiteboardApiService::failure(*r);
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Looked at only when nothing else failed, so a limit or network error stays the reported
        // reason. A missing status reads as 0 and fails too.
        if (error.isEmpty() && (status < 200 || status > 299)) error = QStringLiteral("HTTP status %1").arg(status);
        if (error.isEmpty()) {
            // Takes what arrived after the last readyRead; without it the committed file could
            // lose its end.
            const QByteArray rest = r->readAll();
            transfer->received += rest.size();
            if (transfer->received > limit) {
                error = tooLarge;
            } else if (!rest.isEmpty() && transfer->file->write(rest) != rest.size()) {
                error = transfer->file->errorString();
            }
        }
        // Reached with an error, commit is skipped, so a partial body is never renamed into place.
        if (error.isEmpty() && !transfer->file->commit()) error = transfer->file->errorString();
        if (!error.isEmpty()) {
            // The temporary file goes; nothing at the cache path.
            transfer->file->cancelWriting();
            transfer->file.reset();
            if (transfer->callback) transfer->callback(std::nullopt, transfer->url + QStringLiteral(": ") + error);
            return;
        }
        if (transfer->callback) transfer->callback(transfer->path, std::nullopt);
    });
}
