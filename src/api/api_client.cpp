#include "api/api_client.h"

#include <QNetworkAccessManager>

QNetworkAccessManager& ApiClient::httpClient() {
    static QNetworkAccessManager* client = [] {
        auto* manager = new QNetworkAccessManager();  // lives as long as the process
        manager->setTransferTimeout(kReceiveTimeoutMs);
        return manager;
    }();
    return *client;
}
