#pragma once

#include <QString>

#include "api/cancel_token.h"

class QNetworkAccessManager;
class QNetworkReply;

// The requests of the board's web service.
class WhiteboardApiService {
public:
    explicit WhiteboardApiService(QNetworkAccessManager* client);

    QNetworkAccessManager* client;

    // A GET of `url` whose body the caller reads as it arrives; cancelling the token aborts it.
    // The caller owns the reply. A reply that gets no answer within the connect time-out is
    // aborted too.
    [[nodiscard]] QNetworkReply* downloadImage(const QString& url, const CancelTokenPtr& token);
};
