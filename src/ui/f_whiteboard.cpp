/*
 * Turns Qt's mouse, tablet and touch events into one PointerEvent form and hands them to the
 * screen state, which also does the painting. Each branch of event() fills in position, pointer
 * id, pressure and device, then routes by kind to the state's down, move, up or cancel handler.
 * Mouse hover, enter and leave take a separate route, as named mouse-region calls. Handled pointer
 * events are accepted and end here; the rest go on to QWidget.
 */
#include "ui/f_whiteboard.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>

#include "gesture/pointer_event.h"
#include "ui/f_whiteboard_status_state.h"

namespace {

// Pointer ids are kept apart per device kind, so a mouse and a finger never share one.
constexpr int kStylusPointerBase = 1;
// Touch ids start well above the mouse's 0 and the stylus's 1: the finger with point id 0 becomes
// 16, the one with id 3 becomes 19.
constexpr int kTouchPointerBase = 16;

// Event() relies on this to tell real mouse events from made-up ones, so a mouse event whose
// device is missing or unlisted counts as unknown and is swallowed there.
PointerEvent::Device deviceOf(const QPointerEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    if (device == nullptr) return PointerEvent::Device::unknown;
    switch (device->type()) {
        case QInputDevice::DeviceType::Mouse:
        case QInputDevice::DeviceType::TouchPad:
            return PointerEvent::Device::mouse;
        case QInputDevice::DeviceType::TouchScreen:
            return PointerEvent::Device::touch;
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
        case QInputDevice::DeviceType::Puck:
            // The eraser end of a pen shows in the pointer type, not in the device type.
            return device->pointerType() == QPointingDevice::PointerType::Eraser
                       ? PointerEvent::Device::invertedStylus
                       : PointerEvent::Device::stylus;
        default:
            return PointerEvent::Device::unknown;
    }
}

}  // namespace

FWhiteBoard::FWhiteBoard(FWhiteBoardStatusState* s, QWidget* parent) : QWidget(parent), state(s) {
    // Without this Qt sends the widget no touch events, and the mouse events it makes from touch
    // are dropped in event(), so fingers would do nothing.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TabletTracking, false);
    setFocusPolicy(Qt::StrongFocus);
}

void FWhiteBoard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    state->paintCanvas(painter, event->region());
}

bool FWhiteBoard::event(QEvent* e) {
    const QEvent::Type type = e->type();
    // pos() is relative to the parent, so the sum is in window coordinates as long as the parent
    // sits at the window's origin. With the canvas at (100, 40), a press at (5, 5) is delivered as
    // (105, 45).
    const QPointF origin = pos();  // canvas -> window coordinates
    const auto deliver = [&](PointerEvent::Kind kind, PointerEvent ev) {
        switch (kind) {
            case PointerEvent::Kind::down:
                state->onPointerDown(ev);
                break;
            case PointerEvent::Kind::move:
                state->onPointerMove(ev);
                break;
            case PointerEvent::Kind::up:
                state->onPointerUp(ev);
                break;
            case PointerEvent::Kind::cancel:
                state->onPointerCancel(ev);
                break;
        }
    };

    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Mouse events that Qt or the system made up from touch or a stylus: those pointers
            // arrive through their own events already.
            if (deviceOf(*me) != PointerEvent::Device::mouse) {
                e->accept();
                return true;
            }
            // Moves report no button of their own, so they are judged by buttons() below. A press
            // or release of another button must not start or end a stroke; QWidget gets it
            // instead.
            if (type != QEvent::MouseMove && me->button() != Qt::LeftButton) return QWidget::event(e);
            if (type == QEvent::MouseMove && !(me->buttons() & Qt::LeftButton)) {
                // A hover: the mouse region of the laser pointer.
                state->onCanvasMouseRegion(QStringLiteral("Move"), me->position() + origin);
                return QWidget::event(e);
            }
            PointerEvent ev;
            ev.kind = type == QEvent::MouseButtonPress
                          ? PointerEvent::Kind::down
                          : (type == QEvent::MouseMove ? PointerEvent::Kind::move : PointerEvent::Kind::up);
            ev.position = me->position() + origin;
            ev.pointer = 0;
            ev.timeStamp = static_cast<qint64>(me->timestamp());
            ev.pressure = 1.0;
            ev.device = PointerEvent::Device::mouse;
            deliver(ev.kind, ev);
            e->accept();
            return true;
        }
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease: {
            auto* te = static_cast<QTabletEvent*>(e);
            // A stylus hovering without contact: consumed here, so the state gets no move without
            // a down before it.
            if (type == QEvent::TabletMove && te->buttons() == Qt::NoButton && te->pressure() <= 0) {
                e->accept();
                return true;
            }
            PointerEvent ev;
            ev.kind = type == QEvent::TabletPress
                          ? PointerEvent::Kind::down
                          : (type == QEvent::TabletMove ? PointerEvent::Kind::move : PointerEvent::Kind::up);
            ev.position = te->position() + origin;
            ev.pointer = kStylusPointerBase;
            ev.timeStamp = static_cast<qint64>(te->timestamp());
            // Zero pressure, as from a device that reports none or at the lift of the pen, is
            // passed as full pressure: 0 becomes 1.0, while 0.3 stays 0.3.
            ev.pressure = te->pressure() > 0 ? te->pressure() : 1.0;
            ev.device = deviceOf(*te);
            // A tablet event is a stylus even if its device calls itself a mouse; unknown stays
            // unknown.
            if (ev.device == PointerEvent::Device::mouse) ev.device = PointerEvent::Device::stylus;
            deliver(ev.kind, ev);
            // Accepted, so no mouse event is synthesised from it.
            e->accept();
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* te = static_cast<QTouchEvent*>(e);
            // One touch event carries several fingers, each delivered as its own pointer with its
            // own kind.
            for (const QEventPoint& point : te->points()) {
                PointerEvent ev;
                ev.position = point.position() + origin;
                ev.pointer = kTouchPointerBase + point.id();
                ev.timeStamp = static_cast<qint64>(point.timestamp());
                ev.pressure = point.pressure() > 0 ? point.pressure() : 1.0;
                ev.device = PointerEvent::Device::touch;
                // Tested before the point states, since a cancelled sequence ends for every finger
                // in it, whatever state each one reports.
                if (type == QEvent::TouchCancel) {
                    ev.kind = PointerEvent::Kind::cancel;
                } else if (point.state() == QEventPoint::State::Pressed) {
                    ev.kind = PointerEvent::Kind::down;
                } else if (point.state() == QEventPoint::State::Released) {
                    ev.kind = PointerEvent::Kind::up;
                } else if (point.state() == QEventPoint::State::Updated) {
                    ev.kind = PointerEvent::Kind::move;
                } else {
                    continue;  // a finger that did not move
                }
                deliver(ev.kind, ev);
            }
            // Accepted even if no finger was delivered: Qt sends the updates and the end of a
            // touch only to a widget that accepted its begin.
            e->accept();
            return true;
        }
        case QEvent::Enter:
            state->onCanvasMouseRegion(QStringLiteral("Enter"), static_cast<QEnterEvent*>(e)->position() + origin);
            return QWidget::event(e);
        case QEvent::Leave:
            // A leave event carries no position, so the cursor's current one is mapped into the
            // canvas; it may lie outside the canvas's bounds.
            state->onCanvasMouseRegion(QStringLiteral("Exit"), QPointF(mapFromGlobal(QCursor::pos())) + origin);
            return QWidget::event(e);
        default:
            return QWidget::event(e);
    }
}
