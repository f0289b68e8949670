/*
 * Draws a single laser dot on a layer above the parent widget. Signals from the two controllers
 * only request a repaint; paintEvent then works out the rectangle from the current mode,
 * visibility and positions, so nothing about the dot is cached but its image. The state and both
 * controllers are held by reference and must outlive the widget.
 */
#include "ui/cursor_indicator/cursor_indicator.h"

#include <QEvent>
#include <QPainter>

#include "model/f_global_data_manager.h"
#include "platform/wb_log.h"
#include "platform/wb_resources.h"
#include "ui/cursor_indicator/cursor_controller.h"
#include "ui/cursor_indicator/local_cursor_controller.h"
#include "ui/cursor_indicator/screen_cursor_state.h"

namespace {
constexpr double kDotSize = 64.0;
}  // namespace

CursorIndicator::CursorIndicator(const ScreenCursorState& state, const LocalCursorController& local,
                                 const CursorController& peer, QWidget* parent)
    : QWidget(parent), state_(state), local_(local), peer_(peer) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The image path points into the Qt resources, so these have to be loaded first.
    WbResources::ensureLoaded();
    dot_ = QImage(QStringLiteral(":/assets/images/ico_mouse_laser.png"));
    if (dot_.isNull()) WbLog::log("ico_mouse_laser.png could not be decoded; the laser dot is drawn plain");
    const auto repaint = [this] { update(); };
    connect(&local_, &LocalCursorController::positionChanged, this, repaint);
    connect(&peer_, &CursorController::positionChanged, this, repaint);
    connect(&peer_, &CursorController::visibleChanged, this, repaint);
    if (parent) {
        setGeometry(parent->rect());
        // A child gets no event when its parent is resized, so the parent's events are watched.
        parent->installEventFilter(this);
    }
}

bool CursorIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The resize is passed on, not consumed, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

std::optional<QRectF> CursorIndicator::dotRect(bool laserMode, bool localVisible, QPointF localPosition,
                                               bool peerVisible, QPointF peerPosition) {
    if (laserMode) {
        // A local position of (0, 0) counts as no position, and no dot is drawn.
        if (!localVisible || localPosition == QPointF(0, 0)) return std::nullopt;
        return QRectF(localPosition.x() - kDotSize / 2, localPosition.y() - kDotSize / 2, kDotSize, kDotSize);
    }
    if (!peerVisible) return std::nullopt;
    const GlobalDataManager& g = GlobalDataManager::instance();
    // All four sizes serve as divisors or scale the dot, so none may be zero or negative.
    if (g.drawerWidth <= 0 || g.drawerHeight <= 0 || g.boardWidth <= 0 || g.boardHeight <= 0)
        return std::nullopt;
    const double dw = g.drawerWidth, dh = g.drawerHeight, bw = g.boardWidth, bh = g.boardHeight;
    // Takes the smaller of the two ratios: a 1600 x 600 drawer is wider in shape than a 1280 x 720
    // board, so s is 600 / 720 = 0.83 and the dot measures about 53.
    const double s = dw / dh > bw / bh ? dh / bh : dw / bw;
    const double size = kDotSize * s;
    const QPointF centre(peerPosition.x() + g.canvasOffsetX, peerPosition.y() + g.canvasOffsetY);
    return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

std::optional<QRectF> CursorIndicator::currentDotRect() const {
    return dotRect(state_.isLaserMode, state_.isLocalLaserVisible, local_.position(), peer_.visible(),
                   peer_.position());
}

void CursorIndicator::paintEvent(QPaintEvent*) {
    const std::optional<QRectF> rect = currentDotRect();
    if (!rect) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!dot_.isNull()) {
        painter.drawImage(*rect, dot_);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 23, 68));
    // The plain dot's radius is an eighth of the rectangle, so a 64 px rectangle holds a circle 16
    // px across.
    painter.drawEllipse(rect->center(), rect->width() / 8, rect->height() / 8);
}
