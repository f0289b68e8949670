#include "mars/mars_port_dispatcher.h"

#include <cmath>

#include "mars/mars_port_reader.h"
#include "platform/disposal.h"
#include "platform/port_record.h"
#include "platform/wb_log.h"

const QString MarsPortDispatcher::kToastText = QStringLiteral("服务器连接失败");
const QString MarsPortDispatcher::kBannerOlderPeer = QStringLiteral(
    "对方 App 版本过低，可能无法正确接收或显示您当前的操作内容。为避免信息丢失，请建议对方升级至最新版本。");
const QString MarsPortDispatcher::kBannerNewerOwner = QStringLiteral(
    "当前白板由较新版本的 App 发起，您仍可继续使用，但部分功能可能存在兼容问题。建议更新 App "
    "以确保体验一致。");

namespace {

// A canvas side from a peer: any finite JSON number, fractions cut off; none otherwise.
std::optional<int> canvasSide(const ordered_json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    const double side = std::trunc(value);
    if (side <= 0 || side > MarsPortDispatcher::kMaxCanvasSide) return std::nullopt;
    return int(side);
}

}  // namespace

MarsPortDispatcher::MarsPortDispatcher(MarsPortTargets targets) : targets_(std::move(targets)) {}

MarsPortDispatcher::MarsPortDispatcher(MarsPortTargets targets,
                                       std::optional<ConnectionStatus>& connectionStatus,
                                       bool& isRemoteLaserActive)
    : targets_(std::move(targets)),
      connectionStatus_(&connectionStatus),
      isRemoteLaserActive_(&isRemoteLaserActive) {}

void MarsPortDispatcher::handle(PortMessage& message) {
    WbLog::log(QStringLiteral("Received raw message type: ") +
               QLatin1String(MarsPortReader::typeName(message)));
    if (auto* event = std::get_if<PortEvent>(&message))
        handleEvent(std::move(*event));
    else if (auto* status = std::get_if<PortStatus>(&message))
        handleStatus(status->code);
    else
        handleBytes(std::get<PortBytes>(message));
}

void MarsPortDispatcher::handleEvent(PortEvent&& raw) {
    MarsNativeEvent event = MarsPortReader::readEvent(std::move(raw));
    // A big record's tree takes tens of milliseconds to free: it goes beside the board's thread
    // once handled (nothing keeps a reference into it).
    struct FreedBeside {
        MarsNativeEvent& event;
        ~FreedBeside() {
            if (event.text.size() >= PortRecord::kReadWhereCopiedBytes) Disposal::later(std::move(event));
        }
    } freedBeside{event};
    if (event.refused) return;
    const ordered_json& object = event.object;
    if (event.kind == "syncActionData") {
        if (targets_.applyAction) targets_.applyAction(object);
    } else if (event.kind == "updateWbStatus") {
        if (targets_.applyStatus) targets_.applyStatus(object);
    } else if (event.kind == "updateCanvasSize") {
        const auto width = canvasSide(object, "ws_w");
        const auto height = canvasSide(object, "ws_h");
        if (!width || !height) {
            WbLog::log(QStringLiteral("Ignored canvas size: ") + QString::fromStdString(event.text));
            return;
        }
        if (targets_.applyCanvasSize) targets_.applyCanvasSize(*width, *height);
    } else if (event.kind == "changeScreenSource") {
        if (targets_.resetScreenSource) targets_.resetScreenSource();
    } else if (event.kind == "laserPen") {
        auto it = object.find("is_active");
        if (it == object.end() || !it->is_boolean()) {
            WbLog::log(QStringLiteral("Ignored laser sample: ") + QString::fromStdString(event.text));
            return;
        }
        const bool active = it->get<bool>();
        if (active != *isRemoteLaserActive_) {
            *isRemoteLaserActive_ = active;
            if (targets_.hostCallback) targets_.hostCallback(QStringLiteral("laserActiveCallback"), active);
        }
        // The laser controller checks positions and time stamps of the sample itself.
        if (targets_.laserSample) targets_.laserSample(event.text);
    }
}

void MarsPortDispatcher::handleStatus(int64_t code) {
    if (auto status = ConnectionStatusUtil::fromValue(code)) *connectionStatus_ = status;
    switch (code) {
        case 3:
        case 4: {
            const bool infinite = targets_.isInfiniteBoard && targets_.isInfiniteBoard();
            if (!infinite && targets_.showConnectionToast) targets_.showConnectionToast();
            break;
        }
        case 7:
            if (targets_.hostCallback) targets_.hostCallback(QStringLiteral("dealDataSucCallback"), true);
            break;
        case 23:
            if (targets_.showBanner) targets_.showBanner(kBannerOlderPeer);
            break;
        case 24:
            if (targets_.showBanner) targets_.showBanner(kBannerNewerOwner);
            break;
        case 47:
            if (targets_.isOwner && targets_.isOwner() && targets_.answerStatusRequest)
                targets_.answerStatusRequest();
            break;
        case 99:
            if (targets_.hostCallback)
                targets_.hostCallback(QStringLiteral("shutdownCompleteCallback"),
                                      QStringLiteral("shut down code: 99"));
            break;
        default:
            break;
    }
    WbLog::log(QStringLiteral("Callback received: %1").arg(code));
}

void MarsPortDispatcher::handleBytes(PortBytes& bytes) {
    const std::optional<int64_t> type = MarsHistoryFeed::fetchTypeOf(bytes);
    if (type && MarsHistoryFeed::isHistoryPart(*type)) {
        if (targets_.joinHistory) {
            if (auto feed = MarsHistoryFeed::read(bytes)) targets_.joinHistory(std::move(feed));
            return;
        }
        if (*type != MarsHistoryFeed::kFullHistory) {
            WbLog::log(QStringLiteral("History page dropped: this board takes whole histories only"));
            return;
        }
    }
    const std::optional<MarsHistory> history = MarsPortReader::readHistory(bytes.data, bytes.arena.get());
    if (!history) return;
    if (history->fetchType == MarsHistoryFeed::kFullHistory) {
        if (targets_.applyFullHistory) targets_.applyFullHistory(history->status, history->envelopes);
    } else if (history->fetchType == MarsHistoryFeed::kIncrement) {
        if (targets_.applyIncrement) targets_.applyIncrement(history->status, history->envelopes);
    }
}
