#pragma once

class QNetworkAccessManager;

// The board's one HTTP client, made at first use on the GUI thread. Its time-outs are applied to
// each request by the service that sends it (WhiteboardApiService), which names the one that ended
// a request.
class ApiClient {
public:
    // Longest wait for the answer's head.
    static constexpr int kConnectTimeoutMs = 10000;
    // Longest silence while a body is being received.
    static constexpr int kReceiveTimeoutMs = 30000;

    [[nodiscard]] static QNetworkAccessManager& httpClient();
};
