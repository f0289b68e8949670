/*
 * Opens a text field where the pointer goes down and turns what was typed into a text graphic once
 * the field is finished: by the next down, by lost focus, or when the tool starts or stops. The
 * isEditing flag lets each field be committed at most once. The counter behind alive_ rises
 * whenever a field is opened or removed, which is how a delayed focus request learns that its
 * field is gone.
 */
#include "gesture/f_gesture_text_input.h"

#include <algorithm>
#include <exception>
#include <map>

#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_utils.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/scheduler.h"
#include "platform/wb_log.h"

namespace {
// A static inside a function is built on first use, so the factory exists however early it is set
// or read.
TextOverlayFactory& defaultFactory() {
    static TextOverlayFactory factory;
    return factory;
}
// Room to type at least a few characters, whatever the room to the canvas edge.
constexpr double kMinFieldWidthEm = 2.0;
// The larger minimum wins: a 16 px font needs 32 but gets 40, while a 30 px font gets 60.
constexpr double kMinFieldWidth = 40.0;
}  // namespace

FGestureTextInput::FGestureTextInput(QObject* context)
    : buildContext(context),
      gestureErasureByBackHand(std::make_shared<FGestureErasureByBackHand>()),
      gestureTransformAll(std::make_shared<FGestureTransformAll>()),
      overlayFactory(defaultFactory()) {
    addChildGesture(gestureErasureByBackHand);
    addChildGesture(gestureTransformAll);
    gestureErasureByBackHand->enable = false;
    gestureTransformAll->enable = false;
}

// Closes the field without committing, so text still being typed is discarded.
FGestureTextInput::~FGestureTextInput() { removeOverlayTextField(); }

void FGestureTextInput::setDefaultOverlayFactory(TextOverlayFactory factory) {
    defaultFactory() = std::move(factory);
}

bool FGestureTextInput::onTouchEvent(const PointerEvent& event, QObject* context) {
    WbLog::log(QStringLiteral("---fn 当前事件,当前状态为%1").arg(state));
    if (event.isDown()) {
        if (context) buildContext = context;
        // The old field must be finished first: its commit reads position, which the new down
        // overwrites.
        if (isEditing) finishTextInput();
        startTextInputAction(event);
    } else if (event.isMove()) {
        if (state == 0) state = 1;
    } else if (event.isUp()) {
        state = 0;
    }
    return true;
}

void FGestureTextInput::start() {
    if (isEditing) finishTextInput();
    textAction = nullptr;
    state = 0;
    gestureErasureByBackHand->enable = false;
    gestureTransformAll->enable = false;
}

void FGestureTextInput::stop() {
    FGesture::stop();
    start();
}

void FGestureTextInput::startTextInputAction(const PointerEvent& down) {
    position = down.position;
    isEditing = true;
    createOverlayTextField(down.position);
    // The weak pointer tells whether the gesture still exists and the number whether its field
    // does. Expiry is tested first, since reading *alive_ goes through this gesture.
    std::weak_ptr<int> alive = alive_;
    // Read after the field is made, because making it raises the count: from 4, removal gives 5
    // and opening 6. Closing that field gives 7, and the request for 6 does nothing.
    const int opened = *alive_;
    Scheduler::instance().afterNextFrame([this, alive, opened] {
        // Only the field this down opened, if it is still shown.
        if (alive.expired() || opened != *alive_ || !overlayEntry) return;
        overlayEntry->focus();
    });
}

double FGestureTextInput::screenFontSize() const {
    const auto& g = GlobalDataManager::instance();
    // On a bounded board the text scales with the drawer: at half of kFontBaseHeight, a size of 40
    // shows as 20 px. An infinite board uses the size unscaled.
    return g.isInfinity ? size : size * g.drawerHeight / kFontBaseHeight;
}

void FGestureTextInput::createOverlayTextField(QPointF at) {
    removeOverlayTextField();
    const auto& g = GlobalDataManager::instance();
    const double fontPx = screenFontSize();
    // A field opened at the canvas edge still shows one line and a few characters.
    const double maxWidth =
        std::max(g.drawerWidth + g.canvasOffsetX - at.x(), std::max(kMinFieldWidth, kMinFieldWidthEm * fontPx));
    const double maxHeight = std::max(g.drawerHeight + g.canvasOffsetY - at.y(), fontPx);
    if (!overlayFactory) {
        WbLog::log("---f text field: no overlay to show it in");
        return;
    }
    // Counts the fields, so a focus request finds only the field it was made for.
    ++*alive_;
    overlayEntry = overlayFactory(buildContext);
    if (!overlayEntry) {
        WbLog::log("---f text field: no overlay to show it in");
        return;
    }
    // Set before open(), so the handler is in place as soon as the field shows.
    overlayEntry->onFocusLost = [this] {
        if (isEditing) finishTextInput();
    };
    TextFieldStyle style;
    style.color = color;
    style.fontPixelSize = fontPx;
    style.families = {QStringLiteral("Arial"), QStringLiteral("微软雅黑")};
    overlayEntry->open(at, QSizeF(maxWidth, maxHeight), style);
}

void FGestureTextInput::removeOverlayTextField() {
    // Raised even when no field is open, which also cancels a focus request still waiting.
    ++*alive_;
    if (auto field = std::move(overlayEntry)) {
        // The handler goes before close(), so the focus lost by closing does not come back as a
        // commit.
        field->onFocusLost = nullptr;
        field->close();
    }
}

void FGestureTextInput::finishTextInput() {
    if (!isEditing) return;
    // Detached before anything else: taking the field away moves the focus, and that report must
    // not commit a second time.
    isEditing = false;
    // Read before the field is removed. If no overlay could be made, the text is empty and nothing
    // is committed.
    const QString text = overlayEntry ? overlayEntry->text() : QString();
    removeOverlayTextField();
    if (!text.isEmpty() && position) {
        if (!page) {
            WbLog::log(QStringLiteral("---f text discarded, no page: %1").arg(text));
        } else {
            // The catch keeps a failed commit from breaking off the down, focus report or tool
            // switch that caused it.
            try {
                auto action = std::dynamic_pointer_cast<FActionDrawText>(FActionAppGenerator::generateActionWithUserInfo(
                    page, FActionType::action_recognize_text, userInfo ? userInfo->authorRecord() : nullptr));
                auto graphic = std::dynamic_pointer_cast<FGraphicText>(
                    FGraphicAppGenerator::generateGraphic(FGraphicType::typeText));
                if (action && graphic) {
                    textAction = action;
                    graphic->userInfo = userInfo ? userInfo->authorRecord() : nullptr;
                    const auto& g = GlobalDataManager::instance();
                    const QPointF p = FGestureUtils::normalize(*position);
                    graphic->setNameLabelStartPointF(p.x(), p.y());
                    ordered_json props = ordered_json::object();
                    props["text"] = text;
                    props["color"] = ColorText::toGraphicText(color);
                    // The size is stored as a fraction. On an infinite board it is taken of the
                    // drawer height, so 18 on 900 gives 0.02, and stays unscaled if that height is
                    // 0; otherwise it is taken of the fixed base height.
                    props["fontSize"] = g.isInfinity ? (g.drawerHeight > 0 ? size / g.drawerHeight : size)
                                                     : size / kFontBaseHeight;
                    graphic->modify(props);
                    graphic->setCanvasSize(g.boardWidth, g.boardHeight);
                    if (page->graphicManager) page->graphicManager->addGraphic(graphic);
                    action->graphic = graphic;
                    // Started last, with the graphic filled in and attached. The action gets a
                    // single point, the normalized place of the down.
                    action->start(std::map<QString, QPointF>{{QStringLiteral("start"), p}});
                }
            } catch (const std::exception& e) {
                WbLog::log(QStringLiteral("---f text commit failed: %1").arg(QString::fromUtf8(e.what())));
            }
        }
    }
    // Cleared on success and failure alike, so it is set only while a commit runs.
    textAction = nullptr;
}
