#pragma once

#include <QObject>
#include <QPointF>
#include <memory>
#include <optional>

#include "action/f_action_draw_text.h"
#include "gesture/f_gesture_erasure_by_back_hand.h"
#include "gesture/f_gesture_trace.h"
#include "gesture/f_gesture_transform_all.h"
#include "gesture/text_overlay.h"

// The text tool: a down opens a floating field at the pointer; the typed text becomes a text
// action at that spot when it is committed (next down, focus loss, tool switch, host command).
class FGestureTextInput : public FGestureTrace {
public:
    explicit FGestureTextInput(QObject* context = nullptr);
    ~FGestureTextInput() override;

    std::shared_ptr<FActionDrawText> textAction;
    // The shown field (its text and focus); none while idle.
    std::unique_ptr<TextOverlay> overlayEntry;
    std::optional<QPointF> position;
    bool isEditing = false;
    QObject* buildContext = nullptr;
    int state = 0;
    std::shared_ptr<FGestureErasureByBackHand> gestureErasureByBackHand;
    std::shared_ptr<FGestureTransformAll> gestureTransformAll;
    // Makes the fields; the program registers the Qt field, tests a fake.
    TextOverlayFactory overlayFactory;

    // The factory every new text gesture takes.
    static void setDefaultOverlayFactory(TextOverlayFactory factory);

    // The screen divides the whiteboard font size by this height on a bounded board.
    static constexpr double kFontBaseHeight = 918.0;

    bool onTouchEvent(const PointerEvent& event, QObject* context) override;
    void start() override;
    void stop() override;

    void startTextInputAction(const PointerEvent& down);
    void createOverlayTextField(QPointF at);
    void removeOverlayTextField();
    void finishTextInput();

    // The field's font size on screen for the current tool size.
    [[nodiscard]] double screenFontSize() const;

private:
    // Guards the after-frame focus request against a gesture dropped meanwhile; counts the fields.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
