#include "api/whiteboard_api_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "page/interface/whiteboard_image_downloader.h"

namespace {

constexpr char kRefusal[] = "wbRefusal";

// A single-shot timer of `ms`, owned by the reply, that refuses it with `why` when it runs out
// (started by the caller).
QTimer* limitTimer(QNetworkReply* reply, int ms, const QString& why) {
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, why] { WhiteboardApiService::refuse(reply, why); });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    return timer;
}

}  // namespace

WhiteboardApiService::WhiteboardApiService(QNetworkAccessManager* c) : client(c) {}

void WhiteboardApiService::refuse(QNetworkReply* reply, const QString& why) {
    if (!reply->property(kRefusal).isValid()) reply->setProperty(kRefusal, why);
    if (reply->isRunning()) reply->abort();
}

QString WhiteboardApiService::failure(const QNetworkReply& reply) {
    const QString refused = reply.property(kRefusal).toString();
    if (!refused.isEmpty()) return refused;
    // The redirects Qt refused by the request's policy, named by the limit.
    const QString target = QString::fromUtf8(reply.rawHeader("Location"));
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("a redirect to an address that is not http or https: ") + target;
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("a redirect from https to http: ") + target;
    default:
        return reply.errorString();
    }
}

QNetworkReply* WhiteboardApiService::downloadImage(const QString& url, const CancelTokenPtr& token) {
    QNetworkRequest request{QUrl(url)};
    // Qt follows redirects only to http and https, never from https to http, and at most this many.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply* reply = client->get(request);

    // Until the answer's head, then between pieces of the body, then over the whole download.
    QTimer* connectTimer =
        limitTimer(reply, connectTimeoutMs, QStringLiteral("no answer within %1 ms").arg(connectTimeoutMs));
    QTimer* silenceTimer = limitTimer(reply, receiveTimeoutMs, QStringLiteral("no data for %1 ms").arg(receiveTimeoutMs));
    limitTimer(reply, deadlineMs, QStringLiteral("not complete within %1 ms").arg(deadlineMs))->start();
    connectTimer->start();
    const auto onData = [connectTimer, silenceTimer] {
        connectTimer->stop();
        silenceTimer->start();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, silenceTimer, onData);
    QObject::connect(reply, &QNetworkReply::readyRead, silenceTimer, onData);

    if (token) {
        QPointer<QNetworkReply> guard(reply);
        token->onCancel([guard] {
            if (guard && guard->isRunning()) guard->abort();
        });
    }
    return reply;
}
