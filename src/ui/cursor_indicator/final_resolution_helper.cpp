/*
 * Chooses the assets/images/ or assets/images/2.0x/ folder for a cursor file by the pixel width of
 * the primary display. The getters go through pathFor, which measures the display anew on each
 * call, except the eraser-down getter: it has one picture for both cases and also refreshes the
 * eraser size.
 */
#include "ui/cursor_indicator/final_resolution_helper.h"

#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <stdexcept>

#include "gesture/f_gesture_rect_erasure.h"
#include "platform/wb_log.h"

double FinalResolutionHelper::eraserIconWidth = FGestureRectErasure::eraserIconWidth;
double FinalResolutionHelper::eraserIconHeight = FGestureRectErasure::eraserIconHeight;

namespace {

FinalResolutionHelper::DisplayInfo primaryDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw std::runtime_error("no primary display");
    return {static_cast<double>(screen->size().width()), screen->devicePixelRatio()};
}

// The query sits in a function-local static, built on first use and returned by reference so that
// setDisplayQueryForTest can replace it. While it is empty, isHighResolution asks the screen
// itself.
FinalResolutionHelper::DisplayQuery& displayQuery() {
    static FinalResolutionHelper::DisplayQuery query;
    return query;
}

}  // namespace

bool FinalResolutionHelper::isHighResolution() {
    try {
        const DisplayInfo info = displayQuery() ? displayQuery()() : primaryDisplay();
        // Logical width times scale gives physical pixels: 1280 at 2.0 makes 2560 and counts as
        // high, 1920 at 1.25 makes 2400 and does not. A missing scale counts as 1.0.
        return info.width * info.scaleFactor.value_or(1.0) >= 2560.0;
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("❌ 检测失败: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        WbLog::log(QStringLiteral("❌ 检测失败: unknown error"));
    }
    // Reached only after a failed query, so the caller still gets a usable 1x path.
    return false;
}

void FinalResolutionHelper::setDisplayQueryForTest(DisplayQuery query) { displayQuery() = std::move(query); }

QString FinalResolutionHelper::pathFor(const QString& fileName) {
    return isHighResolution() ? QStringLiteral("assets/images/2.0x/") + fileName
                              : QStringLiteral("assets/images/") + fileName;
}

QString FinalResolutionHelper::getCursorImagePath() {
    return pathFor(QStringLiteral("ico_mouse_select.png"));
}

QString FinalResolutionHelper::getTextCursorImagePath() {
    return pathFor(QStringLiteral("ico_mouse_text.png"));
}

QString FinalResolutionHelper::getEraserCursorImagePath() {
    return pathFor(QStringLiteral("ico_mouse_eraser.png"));
}

QString FinalResolutionHelper::getPenCursorImagePath() {
    return pathFor(QStringLiteral("ico_mouse_pen.png"));
}

QString FinalResolutionHelper::getShapeCursorImagePath() {
    return pathFor(QStringLiteral("ico_mouse_shape.png"));
}

QString FinalResolutionHelper::getEraserDownCursorImagePath() {
    eraserIconWidth = FGestureRectErasure::eraserIconWidth;
    eraserIconHeight = FGestureRectErasure::eraserIconHeight;
    return QStringLiteral("assets/images/eraser_icon_wb.png");
}
