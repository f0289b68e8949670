#pragma once

#include <QString>

#include "api/api_client.h"
#include "api/cancel_token.h"

class QNetworkAccessManager;
class QNetworkReply;

// The requests of the board's web service. Every address it fetches may be named by any
// participant, so each request is bounded in time and in where it may be redirected.
class WhiteboardApiService {
public:
    explicit WhiteboardApiService(QNetworkAccessManager* client);

    // Longest whole download, however steadily its body arrives.
    static constexpr int kDeadlineMs = 60000;
    // Redirects followed at most; each only to http or https, and never from https to http.
    static constexpr int kMaxRedirects = 5;

    QNetworkAccessManager* client;
    // The limits of each request (tests shorten them).
    int connectTimeoutMs = ApiClient::kConnectTimeoutMs;
    int receiveTimeoutMs = ApiClient::kReceiveTimeoutMs;
    int deadlineMs = kDeadlineMs;

    // A GET of `url` whose body the caller reads as it arrives; cancelling the token aborts it.
    // The caller owns the reply. A reply that passes a limit above is aborted, and `failure` names
    // the limit.
    [[nodiscard]] QNetworkReply* downloadImage(const QString& url, const CancelTokenPtr& token);

    // Aborts the reply and keeps `why` as its refusal (the first one given stays).
    static void refuse(QNetworkReply* reply, const QString& why);
    // Why the ended reply failed: the limit it was refused by, or the network's error; empty when
    // it did not fail (its HTTP status is the caller's to judge).
    [[nodiscard]] static QString failure(const QNetworkReply& reply);
};
