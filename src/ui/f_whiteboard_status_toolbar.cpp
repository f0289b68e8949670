// The toolbar bridge: the host's commands become tool choices, tool properties in the active
// gesture, undo, redo, clear-all, joining and leaving the session, canvas sizes, screen-source
// changes and snapshots; the board's callbacks go back to the host.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_app_generator.h"
#include "action/f_action_clear_all.h"
#include "action/f_action_manager.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_type.h"
#include "action/f_action_undo4_remote.h"
#include "gesture/f_gesture_dispatcher.h"
#include "gesture/f_gesture_draw_arrow_line.h"
#include "gesture/f_gesture_text_input.h"
#include "gesture/f_gesture_trace.h"
#include "gesture/tool_index.h"
#include "mars/mars_host_text.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "platform/picture_reader.h"
#include "platform/record_text.h"
#include "platform/snapshot_writer.h"
#include "platform/wb_log.h"
#include "plugins/host_frame_codec.h"
#include "plugins/in_memory_host_channel.h"
#include "plugins/pelmora_plugin.h"
#include "ui/canvas_memory_budget.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_selected_graphic.h"
#include "ui/f_whiteboard_status_state.h"

std::function<std::shared_ptr<HostChannel>()> FWhiteBoardStatusState::hostChannelFactory;

namespace {

std::optional<int> strokeWidthOf(const ordered_json& message) {
    auto it = message.find("size");
    if (it == message.end() || !it->is_string()) return std::nullopt;
    const std::string& word = it->get_ref<const std::string&>();
    if (word == "s") return 2;
    if (word == "sm") return 3;
    if (word == "m") return 4;
    if (word == "ml") return 5;
    if (word == "l") return 6;
    return std::nullopt;
}

std::optional<int> fontSizeOf(const ordered_json& message) {
    auto it = message.find("size");
    if (it == message.end() || !it->is_string()) return std::nullopt;
    const std::string& word = it->get_ref<const std::string&>();
    if (word == "s") return 20;
    if (word == "sm") return 24;
    if (word == "m") return 28;
    if (word == "l") return 32;
    return std::nullopt;
}

// A missing colour, or one that reads as no colour, leaves the tool's colour as it was.
void applyColor(const ordered_json& message, QColor& target) {
    auto it = message.find("color");
    if (it == message.end() || !it->is_string()) return;
    if (auto color = ColorText::parse(QString::fromStdString(it->get<std::string>()))) target = *color;
}

std::optional<LineType> lineTypeOf(const ordered_json& message) {
    static const std::vector<std::pair<std::string, LineType>> words = {
        {"line", LineType::LINE},
        {"solidArrow", LineType::SOLID_SINGLE},
        {"solidDArrow", LineType::SOLID_DOUBLE},
        {"hollowArrow", LineType::HOLLOW_SINGLE},
        {"hollowDArrow", LineType::HOLLOW_DOUBLE},
        {"parallelogram", LineType::PARALLELOGRAM},
        {"capsule", LineType::CAPSULE},
        {"rhombus", LineType::RHOMBUS},
        {"hexagon", LineType::HEXAGON},
        {"circle", LineType::CIRCLE},
        {"triangle", LineType::TRIANGLE},
        {"rect", LineType::RECT},
        {"pentagon", LineType::PENTAGON},
    };
    auto it = message.find("shape");
    if (it == message.end() || !it->is_string()) return std::nullopt;
    for (const auto& [word, type] : words)
        if (word == it->get_ref<const std::string&>()) return type;
    return std::nullopt;
}

FShapeTransparentType styleOf(const ordered_json& message) {
    auto it = message.find("style");
    if (it != message.end() && it->is_string()) {
        if (*it == "fill") return FShapeTransparentType::solid;
        if (*it == "translucent") return FShapeTransparentType::semiTransparent;
    }
    return FShapeTransparentType::fullyTransparent;
}

std::optional<PenType> brushOf(const ordered_json& message) {
    auto it = message.find("brush");
    if (it == message.end() || !it->is_string()) return std::nullopt;
    if (*it == "normal") return PenType::NORMALPEN;
    if (*it == "pressure") return PenType::PRESSURES;
    return std::nullopt;
}

std::optional<FClearAllEnum> clearTypeOf(const ordered_json& message) {
    auto it = message.find("clearType");
    if (it == message.end()) return FClearAllEnum::selfType;
    if (!it->is_string()) return std::nullopt;
    if (*it == "self") return FClearAllEnum::selfType;
    if (*it == "other") return FClearAllEnum::otherType;
    if (*it == "all") return FClearAllEnum::allType;
    return std::nullopt;
}

// The message of a command with keys, or none (logged) when it is not a JSON object; `whyNot` then
// says why when the message is no JSON the frame limits take.
std::optional<ordered_json> decodeObject(const QString& type, const QString& message, QString* whyNot = nullptr) {
    std::string why;
    std::optional<ordered_json> json =
        RecordText::parse(message.toStdString(), HostFrameCodec::frameLimits, &why);
    if (!json) {
        WbLog::log(QStringLiteral("---f host message ") + QString::fromStdString(why) + QStringLiteral(", ") +
                   type + QStringLiteral(" ignored"));
        if (whyNot) *whyNot = QString::fromStdString(why);
        return std::nullopt;
    }
    if (!json->is_object()) {
        WbLog::log(QStringLiteral("---f host message is not a JSON object, ") + type +
                   QStringLiteral(" ignored"));
        return std::nullopt;
    }
    return json;
}

// A required text key, or none (logged).
std::optional<QString> requiredText(const ordered_json& json, const char* key, const QString& type) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        WbLog::log(QStringLiteral("---f %1 needs the text \"%2\", ignored").arg(type, QLatin1String(key)));
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

bool isZero(const ordered_json& value) {
    return (value.is_number() && value.get<double>() == 0.0) || (value.is_boolean() && !value.get<bool>());
}

// What a snapshot whose background picture is refused tells the host and the log.
SnapshotWriter::Outcome backgroundRefused(const QString& refused) {
    return SnapshotWriter::Outcome::failed(
        QStringLiteral("\"bgImg\": ") + refused,
        QStringLiteral("---f snapshot background ") + refused + QStringLiteral(", nothing written"));
}

// Why the picture in `bytes` (whole or its first bytes) is refused by what its header says; empty
// when the header passes, or is not one of a picture at all. A small file may claim a picture that
// takes seconds and hundreds of megabytes to decode: this is read before any decoding.
QString headerRefusal(QByteArray& bytes, QImage* decoded) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QString refused = PictureReader::refusal(reader);
    if (!reader.size().isValid()) return {};
    if (refused.isEmpty() && decoded) *decoded = reader.read();
    return refused;
}

// The base64 text of a background picture, read where it is: no copy of it.
std::optional<QByteArray> fromBase64(const std::string& text, std::size_t length) {
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(length)),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::move(result.decoded);
}

// A snapshot's background picture refused by the header in the first bytes of its base64 text, on
// the GUI thread before the page is painted: none when the header passes or lies further in (the
// write's own check then tells).
std::optional<SnapshotWriter::Outcome> refusedByItsHead(const std::string& text) {
    // Four text characters are three bytes; 48 KiB hold the header of a PNG, GIF, BMP or WebP and
    // of most JPEG files.
    constexpr std::size_t kHeadText = 64 * 1024;
    auto head = fromBase64(text, std::min(text.size(), kHeadText) / 4 * 4);
    if (!head) return std::nullopt;
    const QString refused = headerRefusal(*head, nullptr);
    if (refused.isEmpty()) return std::nullopt;
    return backgroundRefused(refused);
}

// The host's background picture of a snapshot from its base64 text; a null picture, and why in
// `refusal`, when it is not one the board takes. Runs beside the GUI thread.
QImage snapshotBackground(const std::string& text, SnapshotWriter::Outcome& refusal) {
    QImage image;
    auto bytes = fromBase64(text, text.size());
    if (bytes) {
        if (const QString refused = headerRefusal(*bytes, &image); !refused.isEmpty()) {
            refusal = backgroundRefused(refused);
            return {};
        }
    }
    if (image.isNull()) {
        // Exporting with the page's own background instead would hand the host another picture.
        refusal = SnapshotWriter::Outcome::failed(
            QStringLiteral("\"bgImg\" is not a base64 PNG or JPEG picture"),
            QStringLiteral("---f snapshot background picture unreadable, nothing written"));
    }
    return image;
}

}  // namespace

void FWhiteBoardStatusState::setupCallback(std::function<void(double, double)> onResize) {
    resizeCallback = std::move(onResize);
    if (!hostChannel) hostChannel = hostChannelFactory ? hostChannelFactory() : nullptr;
    if (!hostChannel) {
        auto none = std::make_shared<InMemoryHostChannel>();
        none->hostConnected = false;
        hostChannel = none;
    }
    pelmoraPlugin = std::make_unique<PelmoraPlugin>(hostChannel);
    pelmoraPlugin->callback = [this](const QString& type, const QString& message) {
        onHostCommand(type, message);
    };
    pelmoraPlugin->answeringCallback = [this](const QString& type, const QString& message,
                                              const HostChannel::Responder& answer) {
        onHostCommand(type, message, false, answer);
    };
    hostCallback = [this](const QString& method, const ordered_json& message) {
        ordered_json args = ordered_json::object();
        args["message"] = message;
        hostChannel->invokeMethod(method, args);
    };
}

void FWhiteBoardStatusState::initProps() {
    lineColor = QColor::fromRgba(0xFFF44336);
    lineStrokeWidth = 6;
    penColor = ColorText::parse(QStringLiteral("#000000")).value_or(QColor(0, 0, 0));
    penStrokeWidth = 3;
    markerStrokeWidth = 2;
    markerColor = ColorText::parse(QStringLiteral("#00BF50")).value_or(QColor::fromRgba(0xFF00BF50));
    textFontSize = 20;
    textColor = QColor(255, 255, 255);
}

void FWhiteBoardStatusState::onHostCommand(const QString& type, const QString& message, bool held,
                                           const HostChannel::Responder& answer) {
    // A command during a join would act on a board about to change: it runs after the join, as it
    // would have after one long event, in its place among the port's messages.
    if (!held && holdsHostCommands()) {
        WbLog::log(QStringLiteral("---f host command waits for the history being joined: ") + type);
        holdHostCommand(type, message, answer);
        return;
    }
    // Whatever happens below, a call still open is answered: a snapshot's once it has been tried.
    struct AnswerOnExit {
        const HostChannel::Responder& answer;
        bool handedOver = false;
        ~AnswerOnExit() {
            if (!answer || handedOver) return;
            if (std::uncaught_exceptions() > 0)
                answer(HostReply::error(QStringLiteral("snapshotFailed"), QStringLiteral("the board failed at it")));
            else
                answer(HostReply::ok());
        }
    } answerOnExit{answer};
    if (type != QLatin1String("SnapShot")) {
        WbLog::log(QStringLiteral("回调 type: ") + type + QStringLiteral("  , message: ") +
                   MarsHostText::redactedMessage(message));
    }
    finishTextGesture();

    auto showToolCursor = [this](const char* key) {
        if (toolCursorSetter) toolCursorSetter(QString::fromLatin1(key));
    };

    if (type == "JoinWhiteBoard") {
        WbLog::log(QStringLiteral("---f init user info: ") + MarsHostText::redactedMessage(message));
        // Whatever is being drawn ends before the user it belongs to goes.
        stopActiveGesture();
        isToolActive = false;
        const auto json = decodeObject(type, message);
        if (!json) return;
        // Every key is checked before anything changes, so a bad message cannot half-join.
        const auto number = requiredText(*json, "number", type);
        const auto nickName = requiredText(*json, "nickName", type);
        const auto sessionId = requiredText(*json, "sessionId", type);
        const auto ownerNumber = requiredText(*json, "owerNumber", type);
        const auto host = requiredText(*json, "marsHost", type);
        if (!number || !nickName || !sessionId || !ownerNumber || !host) return;
        // Only the number 0 makes an owner; "0" as text does not.
        const auto role = json->find("role");
        const bool owner = role != json->end() && role->is_number() && role->get<double>() == 0.0;
        // Bounded only for 0 or false; absent or anything else is an infinite board.
        const auto infinity = json->find("isInfinity");
        const bool infinite = infinity == json->end() || !isZero(*infinity);

        // A board joined already leaves its old session first, with the stroke it ended.
        sendWhatEnded();
        if (sessionLeaver) sessionLeaver();
        auto user = FUserInfo::create(*number, owner ? FRoleType::owner : FRoleType::participant, *nickName,
                                      !owner, *ownerNumber, *sessionId);
        GlobalDataManager::instance().isInfinity = infinite;
        setDefaultPageBgDrawable();
        const auto previous =
            userManager.joinWhiteBoard(user, canvasWidget(), selectedGraphicController.get());
        if (previous) {
            // The old user's tools must not keep following the page.
            gestureDispatchers.erase(
                std::remove(gestureDispatchers.begin(), gestureDispatchers.end(), previous),
                gestureDispatchers.end());
        }
        GlobalDataManager::instance().currentUserInfo = userManager.currentUserInfo;
        setGestureDispatcher(localDispatcher());
        marsHost = *host;
        if (sessionJoiner) sessionJoiner(marsHost);
        return;
    }
    if (type == "LeaveWhiteBoard") {
        stopActiveGesture();
        isToolActive = false;
        // The peers must not keep showing our laser dot.
        disableCustomCursor();
        sendWhatEnded();
        if (sessionLeaver) sessionLeaver();
        return;
    }
    if (type == "tool_select") {
        isToolActive = true;
        showToolCursor("select");
        selectSelectTool();
        return;
    }
    if (type == "tool_mouse") {
        isToolActive = false;
        if (auto dispatcher = localDispatcher()) dispatcher->stopGesture();
        disableCustomCursor();
        return;
    }
    if (type == "tool_pen" || type == "tool_highlightpen" || type == "tool_shape" || type == "tool_text") {
        const auto json = decodeObject(type, message);
        if (!json) return;
        isToolActive = true;
        if (type == "tool_pen") {
            showToolCursor("pen");
            applyColor(*json, penColor);
            if (auto brush = brushOf(*json)) penType = *brush;
            if (auto width = strokeWidthOf(*json)) penStrokeWidth = *width;
            selectPenTool();
        } else if (type == "tool_highlightpen") {
            showToolCursor("pen");
            applyColor(*json, markerColor);
            if (auto width = strokeWidthOf(*json)) markerStrokeWidth = *width;
            selectMarkerPenTool();
        } else if (type == "tool_shape") {
            showToolCursor("shape");
            applyColor(*json, lineColor);
            transparentType = styleOf(*json);
            if (auto shape = lineTypeOf(*json)) lineType = *shape;
            if (auto width = strokeWidthOf(*json)) lineStrokeWidth = *width;
            selectLineTool();
        } else {
            showToolCursor("text");
            applyColor(*json, textColor);
            if (auto size = fontSizeOf(*json)) textFontSize = *size;
            selectTextTool();
        }
        return;
    }
    if (type == "tool_laserpen") {
        // A stroke in progress would lose its pointer-up once the tools are off.
        stopActiveGesture();
        isToolActive = false;
        enableCustomCursor();
        return;
    }
    if (type == "tool_eraser") {
        isToolActive = true;
        showToolCursor("eraser");
        selectEraserTool();
        return;
    }
    if (type == "tool_undo") return undo();
    if (type == "tool_redo") return redo();
    if (type == "tool_clear") {
        // A host may name the reach; without a message it is the local user's own graphics.
        ordered_json json = ordered_json::object();
        if (!message.trimmed().isEmpty()) {
            auto decoded = decodeObject(type, message);
            if (!decoded) return;
            json = *decoded;
        }
        const auto reach = clearTypeOf(json);
        if (!reach) {
            WbLog::log(QStringLiteral("---f tool_clear with an unknown \"clearType\", ignored"));
            return;
        }
        return clearAll(*reach);
    }
    if (type == "tool_setting" || type == "tool_save") return;
    if (type == "WindowResized") {
        if (!GlobalDataManager::instance().isInfinity) return;
        const auto json = decodeObject(type, message);
        if (!json) return;
        const auto w = json->find("width");
        const auto h = json->find("height");
        if (w == json->end() || h == json->end() || !w->is_number() || !h->is_number()) {
            WbLog::log(
                QStringLiteral("---f WindowResized needs the numbers \"width\" and \"height\", ignored"));
            return;
        }
        const double width = w->get<double>();
        const double height = h->get<double>();
        if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 || width > 32768 ||
            height > 32768) {
            WbLog::log(QStringLiteral("---f WindowResized with an unusable size, ignored"));
            return;
        }
        if (!CanvasMemoryBudget::fits(QSizeF(width, height), getDevicePixelRatio())) {
            const qint64 mib = CanvasMemoryBudget::layerBytes(QSizeF(width, height), getDevicePixelRatio()) *
                               CanvasMemoryBudget::kLayerCount / (1 << 20);
            WbLog::log(QStringLiteral("---f WindowResized %1 x %2: its canvas layers would take %3 MiB, more "
                                      "than the budget of %4 MiB, ignored")
                           .arg(width)
                           .arg(height)
                           .arg(mib)
                           .arg(CanvasMemoryBudget::kBudgetBytes / (1 << 20)));
            return;
        }
        const bool same = QSizeF(width, height) == canvasSize;
        canvasSize = QSizeF(width, height);
        if (!same && isOwner() && canvasSizeSender) canvasSizeSender(int(width), int(height));
        if (resizeCallback) resizeCallback(width, height);
        if (!same && laserRescaler) laserRescaler(width, height);
        return;
    }
    if (type == "ChangeScreenSource") {
        resetPageOnScreen();
        if (screenSourceSender) screenSourceSender();
        if (wbStatusSender) wbStatusSender();
        return;
    }
    if (type == "SnapShot") {
        // Answered when its file is written, or as soon as it is known that nothing will be.
        takeSnapShot(message, answer);
        answerOnExit.handedOver = true;
        return;
    }
    WbLog::log(QStringLiteral("---f unknown host command: ") + type);
}

void FWhiteBoardStatusState::takeSnapShot(const QString& message, const HostChannel::Responder& answer) {
    const auto answerWith = [answer](const HostReply& reply) {
        if (answer) answer(reply);
    };
    const auto failed = [](const QString& why) { return HostReply::error(QStringLiteral("snapshotFailed"), why); };
    // The frame limits bound the picture's text too (16 MiB).
    QString unread;
    auto json = decodeObject(QStringLiteral("SnapShot"), message, &unread);
    if (!json)
        return answerWith(failed(unread.isEmpty() ? QStringLiteral("the message is not a JSON object") : unread));
    const auto path = json->find("filePath");
    const QString filePath =
        path != json->end() && path->is_string() ? QString::fromStdString(path->get<std::string>()) : QString();
    if (filePath.isEmpty()) {
        WbLog::log(QStringLiteral("---f snapshot without a \"filePath\" text, nothing written"));
        return answerWith(failed(QStringLiteral("no \"filePath\" text")));
    }
    SnapshotWriter::Under background;
    if (auto bg = json->find("bgImg"); bg != json->end() && bg->is_string() && !bg->empty()) {
        if (const auto refused = refusedByItsHead(bg->get_ref<const std::string&>())) {
            WbLog::log(refused->logLine);
            return answerWith(failed(refused->why));
        }
        // Moved out of the message, and decoded with the write, beside the GUI thread.
        auto text = std::make_shared<const std::string>(std::move(bg->get_ref<std::string&>()));
        background = [text](SnapshotWriter::Outcome& refused) { return snapshotBackground(*text, refused); };
    }
    exportSinglePage(filePath, std::move(background),
                     [answerWith, failed](const std::optional<QString>& written, const QString& why) {
                         answerWith(written ? HostReply::ok() : failed(why));
                     });
}

// -------------------------------------------------------------------------------------------------
// Tool selection and properties

namespace {
FGestureTrace* activeTrace(const std::shared_ptr<FGestureDispatcher>& dispatcher) {
    if (!dispatcher) return nullptr;
    return dynamic_cast<FGestureTrace*>(dispatcher->activeGesture().get());
}
}  // namespace

void FWhiteBoardStatusState::selectPenTool() {
    if (auto dispatcher = localDispatcher())
        dispatcher->setActiveGesture(ToolIndices::codeOf(ToolIndex::multiTouch));
    updatePenToolProps();
}

void FWhiteBoardStatusState::selectMarkerPenTool() {
    if (auto dispatcher = localDispatcher())
        dispatcher->setActiveGesture(ToolIndices::codeOf(ToolIndex::multiTouch));
    updateMarkerPenToolProps();
}

void FWhiteBoardStatusState::selectLineTool() {
    if (auto dispatcher = localDispatcher())
        dispatcher->setActiveGesture(ToolIndices::codeOf(ToolIndices::forLineType(lineType)));
    if (ToolIndices::forLineType(lineType) == ToolIndex::drawLine ||
        ToolIndices::forLineType(lineType) == ToolIndex::drawArrowLine) {
        updateLineToolProps();
    } else {
        updateShapeToolProps();
    }
}

void FWhiteBoardStatusState::selectTextTool() {
    if (auto dispatcher = localDispatcher())
        dispatcher->setActiveGesture(ToolIndices::codeOf(ToolIndex::textInput));
    updateTextToolProps();
}

void FWhiteBoardStatusState::selectEraserTool() {
    if (auto dispatcher = localDispatcher())
        dispatcher->setActiveGesture(ToolIndices::codeOf(ToolIndex::rectErasure));
}

void FWhiteBoardStatusState::selectSelectTool() {
    if (auto dispatcher = localDispatcher())
        dispatcher->setActiveGesture(ToolIndices::codeOf(ToolIndex::select));
}

void FWhiteBoardStatusState::updatePenToolProps() {
    if (auto* trace = activeTrace(localDispatcher())) {
        trace->size = penStrokeWidth;
        trace->color = penColor;
        trace->penType = static_cast<int>(penType);
        trace->alpha = 255;
    }
}

void FWhiteBoardStatusState::updateMarkerPenToolProps() {
    if (auto* trace = activeTrace(localDispatcher())) {
        trace->size = markerStrokeWidth;
        trace->color = markerColor;
        trace->penType = 2;
        trace->alpha = 127;
    }
}

void FWhiteBoardStatusState::updateLineToolProps() {
    const auto dispatcher = localDispatcher();
    if (auto* trace = activeTrace(dispatcher)) {
        trace->size = lineStrokeWidth;
        trace->color = lineColor;
        trace->alpha = 255;
    }
    if (lineType == LineType::LINE || !dispatcher) return;
    if (auto* arrow = dynamic_cast<FGestureDrawArrowLine*>(dispatcher->activeGesture().get()))
        arrow->lineType = lineType;
}

void FWhiteBoardStatusState::updateShapeToolProps() {
    if (auto* trace = activeTrace(localDispatcher())) {
        trace->size = lineStrokeWidth;
        trace->color = lineColor;
        trace->alpha = 255;
        trace->transparentType = transparentType;
    }
}

void FWhiteBoardStatusState::updateTextToolProps() {
    const auto dispatcher = localDispatcher();
    if (!dispatcher) return;
    if (auto* text = dynamic_cast<FGestureTextInput*>(dispatcher->activeGesture().get())) {
        text->size = textFontSize;
        text->color = textColor;
    }
}

void FWhiteBoardStatusState::stopActiveGesture() {
    const auto dispatcher = localDispatcher();
    if (!dispatcher) return;
    if (auto gesture = dispatcher->activeGesture()) gesture->stop();
}

void FWhiteBoardStatusState::sendWhatEnded() {
    // An ended action goes to the peers through the painter's queue; handled later, it would reach
    // a session that has closed (or the next one).
    if (whiteboardPainter && whiteboardPainter->messageQueue) whiteboardPainter->messageQueue->drain();
}

void FWhiteBoardStatusState::finishTextGesture() {
    const auto dispatcher = localDispatcher();
    if (!dispatcher) return;
    if (auto* text = dynamic_cast<FGestureTextInput*>(dispatcher->activeGesture().get()))
        text->finishTextInput();
}

// -------------------------------------------------------------------------------------------------
// Undo, redo, clear-all

void FWhiteBoardStatusState::undo() {
    stopActiveGesture();
    const auto page = currentPage;
    if (!page || !page->actionManager) return;
    const FUndoActionResult result = page->actionManager->undoAction();
    if (!result.success) return;
    const auto undone = page->actionManager->getActionById(result.getUndoActionId());
    if (!undone) return;
    auto remote = std::make_shared<FActionUndo4Remote>(page);
    remote->sendToRemote = true;
    remote->userInfo = undone->userInfo;
    remote->undoActionId = result.getUndoActionId();
    remote->end();
}

void FWhiteBoardStatusState::redo() {
    stopActiveGesture();
    const auto page = currentPage;
    if (!page || !page->actionManager) return;
    const FRedoActionResult result = page->actionManager->redoAction();
    if (!result.success) return;
    const auto redone = page->actionManager->getActionById(result.getRedoActionId());
    if (!redone) return;
    auto remote = std::make_shared<FActionRedo4Remote>(page);
    remote->sendToRemote = true;
    remote->userInfo = redone->userInfo;
    remote->redoActionId = result.getRedoActionId();
    remote->end();
}

void FWhiteBoardStatusState::clearAll(FClearAllEnum clearType) {
    const auto page = currentPage;
    if (!page) return;
    auto action = FActionAppGenerator::generateActionWithUserInfo(
        page, FActionType::action_clearall, GlobalDataManager::instance().currentUserInfo);
    auto* clear = dynamic_cast<FActionClearAll*>(action.get());
    if (!clear) return;
    clear->clearType = clearType;
    action->start();
    action->doing();
    action->end();
}
