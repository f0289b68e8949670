#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mars/connection_status.h"
#include "mars/mars_history_feed.h"
#include "platform/json_qstring.h"
#include "platform/port_message.h"

// What the screen does with each kind of message from the network library. The remote session
// members fill these in; an unset one means that part is not wired, and its messages are dropped.
struct MarsPortTargets {
    std::function<void(const ordered_json& envelope)> applyAction;
    std::function<void(const ordered_json& status)> applyStatus;
    std::function<void(int width, int height)> applyCanvasSize;
    std::function<void()> resetScreenSource;
    std::function<void(const std::string& json)> laserSample;
    std::function<void(const ordered_json& status, const std::vector<ordered_json>& envelopes)>
        applyFullHistory;
    std::function<void(const ordered_json& status, const std::vector<ordered_json>& envelopes)>
        applyIncrement;
    // A full history read one envelope at a time: a whole one, or one of the pages of a history the
    // library hands over in several deliveries. When set it takes all of them (applyFullHistory is
    // then not used); otherwise pages are dropped with a log.
    std::function<void(std::unique_ptr<MarsHistoryFeed> feed)> joinHistory;
    std::function<void(const QString& name, const QVariant& value)> hostCallback;
    std::function<void()> showConnectionToast;
    std::function<void(const QString& text)> showBanner;
    // The owner answers a status request with its canvas size (type 0) and then its status.
    std::function<void()> answerStatusRequest;
    std::function<bool()> isInfiniteBoard;
    std::function<bool()> isOwner;
};

// Handles one port message at a time on the GUI thread: native events by kind, the status-code
// table and history deliveries. Values from peers are checked before they reach the screen.
class MarsPortDispatcher {
public:
    explicit MarsPortDispatcher(MarsPortTargets targets);
    // Keeps the connection status and the peers' laser state in the owner's fields.
    MarsPortDispatcher(MarsPortTargets targets, std::optional<ConnectionStatus>& connectionStatus,
                       bool& isRemoteLaserActive);

    // An error thrown by a target ends the handling of this one message (the port logs it).
    void handle(PortMessage& message);

    void handleEvent(PortEvent&& event);
    void handleStatus(int64_t code);
    void handleBytes(PortBytes& bytes);

    [[nodiscard]] std::optional<ConnectionStatus> connectionStatus() const { return *connectionStatus_; }
    [[nodiscard]] bool isRemoteLaserActive() const { return *isRemoteLaserActive_; }

    // Larger canvas sides than this come from a broken or hostile peer.
    static constexpr int kMaxCanvasSide = 100000;

    static const QString kToastText;
    static const QString kBannerOlderPeer;
    static const QString kBannerNewerOwner;

private:
    MarsPortTargets targets_;
    std::optional<ConnectionStatus> ownStatus_;
    bool ownLaserActive_ = false;
    std::optional<ConnectionStatus>* connectionStatus_ = &ownStatus_;
    bool* isRemoteLaserActive_ = &ownLaserActive_;
};
