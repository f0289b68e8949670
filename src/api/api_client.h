#pragma once

class QNetworkAccessManager;

// The board's one HTTP client, made at first use on the GUI thread.
class ApiClient {
public:
    static constexpr int kConnectTimeoutMs = 10000;
    // Longest silence while a body is being received.
    static constexpr int kReceiveTimeoutMs = 30000;

    [[nodiscard]] static QNetworkAccessManager& httpClient();
};
