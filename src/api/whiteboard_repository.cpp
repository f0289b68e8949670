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
#include "platform/wb_log.h"

namespace {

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
    CancelTokenPtr token;
    WhiteboardImageDownloader::Callback callback;
    QString path;
    qint64 received = 0;
    QString failure;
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
    QString suffix = dot >= 0 ? path.mid(dot + 1) : QString();
    if (!suffixForm.match(suffix).hasMatch()) suffix = QStringLiteral("png");
    return md5Hash(url) + QLatin1Char('.') + suffix;
}

bool WhiteboardRepository::isAllowedUrl(const QString& url) {
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::shared_ptr<WhiteboardImageDownloader> WhiteboardRepository::forPage(const QString& key) {
    return std::make_shared<KeyedDownloader>(shared_from_this(), key);
}

void WhiteboardRepository::downloadWhiteboardImage(const QString& url, const QString& directory,
                                                   Callback callback) {
    downloadWhiteboardImageFor(QString(), url, directory, std::move(callback));
}

void WhiteboardRepository::downloadWhiteboardImageFor(const QString& key, const QString& url,
                                                      const QString& directory, Callback callback) {
    const auto fail = [&](const QString& error) {
        WbLog::log(QStringLiteral("---f picture download failed: ") + url + QStringLiteral(" ") + error);
        if (callback) callback(std::nullopt, error);
    };
    if (!isAllowedUrl(url)) {
        fail(QStringLiteral("only http and https pictures are downloaded"));
        return;
    }
    if (!QDir().mkpath(directory)) {
        fail(QStringLiteral("cannot create the directory ") + directory);
        return;
    }
    const QString path = QDir(directory).filePath(cacheFileName(url));
    if (QFileInfo(path).isFile()) {
        if (callback) callback(path, std::nullopt);
        return;
    }

    // The new token is in place before the old download is aborted, whose ending then finds the
    // slot no longer its own.
    CancelTokenPtr& slot = key.isEmpty() ? cancelToken : keyedTokens[key];
    auto token = std::make_shared<CancelToken>();
    const CancelTokenPtr previous = std::exchange(slot, token);
    if (previous) previous->cancel();

    auto transfer = std::make_shared<Transfer>();
    transfer->token = token;
    transfer->callback = std::move(callback);
    transfer->path = path;
    // Renamed into place only when the whole body arrived, so the cache never holds a torn file.
    transfer->file = std::make_unique<QSaveFile>(path);
    if (!transfer->file->open(QIODevice::WriteOnly)) {
        const QString error = transfer->file->errorString();
        if (slot == token) slot.reset();
        if (transfer->callback) transfer->callback(std::nullopt, error);
        return;
    }
    QNetworkReply* reply = apiService->downloadImage(url, token);
    transfer->reply = reply;

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer] {
        QNetworkReply* r = transfer->reply;
        const QByteArray chunk = r->readAll();
        transfer->received += chunk.size();
        if (transfer->received > kMaxPictureBytes) {
            transfer->failure = QStringLiteral("picture larger than %1 bytes").arg(kMaxPictureBytes);
            r->abort();
            return;
        }
        if (transfer->file->write(chunk) != chunk.size()) {
            transfer->failure = transfer->file->errorString();
            r->abort();
        }
    });
    const std::weak_ptr<WhiteboardRepository> weakSelf = weak_from_this();
    const QString tokenKey = key;
    QObject::connect(reply, &QNetworkReply::finished, reply, [transfer, weakSelf, tokenKey] {
        QNetworkReply* r = transfer->reply;
        r->deleteLater();
        if (auto self = weakSelf.lock()) {
            CancelTokenPtr& s = tokenKey.isEmpty() ? self->cancelToken : self->keyedTokens[tokenKey];
            if (s == transfer->token) s.reset();
        }
        if (transfer->token->isCancelled()) {
            transfer->file->cancelWriting();
            return;  // superseded: the newer download answers
        }
        QString error = transfer->failure;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (error.isEmpty() && r->error() != QNetworkReply::NoError) error = r->errorString();
        if (error.isEmpty() && (status < 200 || status > 299)) error = QStringLiteral("HTTP status %1").arg(status);
        if (error.isEmpty()) {
            const QByteArray rest = r->readAll();
            if (!rest.isEmpty() && transfer->file->write(rest) != rest.size()) error = transfer->file->errorString();
        }
        if (error.isEmpty() && !transfer->file->commit()) error = transfer->file->errorString();
        if (!error.isEmpty()) {
            transfer->file->cancelWriting();
            WbLog::log(QStringLiteral("---f picture download failed: ") + error);
            if (transfer->callback) transfer->callback(std::nullopt, error);
            return;
        }
        if (transfer->callback) transfer->callback(transfer->path, std::nullopt);
    });
}
