/*
 * Installs two capture-free factories, so an overlay or gesture set is built from whatever context
 * the caller passes at that time.
 */
#include "ui/gesture_set_registration.h"

#include <QWidget>

#include "gesture/f_gesture_set.h"
#include "gesture/f_gesture_text_input.h"
#include "model/f_user_manager.h"
#include "ui/canvas_text_field.h"
#include "ui/f_whiteboard_selected_graphic.h"

void registerGestureSet() {
    // A context that is no QWidget reaches the overlay as null.
    FGestureTextInput::setDefaultOverlayFactory(
        [](QObject* context) { return std::make_unique<TextFieldOverlay>(qobject_cast<QWidget*>(context)); });
    UserManager::setGestureSetFactory([](QObject* context, SelectedGraphicController* controller) {
        return GestureSet::build(context, controller);
    });
}
