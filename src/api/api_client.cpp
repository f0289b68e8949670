#include "api/api_client.h"

#include <QNetworkAccessManager>

QNetworkAccessManager& ApiClient::httpClient() {
    static QNetworkAccessManager* client = new QNetworkAccessManager();  // lives as long as the process
    return *client;
}
