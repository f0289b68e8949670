#include "api/whiteboard_api_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "api/api_client.h"

WhiteboardApiService::WhiteboardApiService(QNetworkAccessManager* c) : client(c) {}

QNetworkReply* WhiteboardApiService::downloadImage(const QString& url, const CancelTokenPtr& token) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(ApiClient::kReceiveTimeoutMs);
    // Redirects only to the same or a safer scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = client->get(request);

    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning()) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::readyRead, connectTimer, &QTimer::stop);
    connectTimer->start(ApiClient::kConnectTimeoutMs);

    if (token) {
        QPointer<QNetworkReply> guard(reply);
        token->onCancel([guard] {
            if (guard && guard->isRunning()) guard->abort();
        });
    }
    return reply;
}
