/*
 * Turns laser records in JSON into the visibility and position of a dot. addData parses a text and
 * hands the object to the listeners; _processData becomes one of them through startListening, and
 * records that arrive earlier do not move the dot. A key point starts a timed glide from the
 * previous key point, while other moves place the dot directly unless a glide is running. After
 * dispose, records are ignored and no change is signalled.
 */
#include "ui/cursor_indicator/cursor_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "model/f_global_data_manager.h"
#include "platform/record_text.h"
#include "platform/wb_log.h"
#include "ui/cursor_indicator/laser_record.h"

namespace {
// The glide's speed while the peer's speed is unknown (every key point gives speed 0).
constexpr double kDefaultSpeed = 300.0;
}  // namespace

CursorController::CursorController(TimerSource& timers, QObject* parent) : QObject(parent), timers_(timers) {}

CursorController::~CursorController() = default;

void CursorController::addData(const QString& jsonText) { addData(jsonText.toStdString()); }

void CursorController::addData(const std::string& jsonText) {
    if (disposed_) return;
    std::string why;
    const std::optional<ordered_json> parsed = RecordText::parse(jsonText, RecordText::Limits{}, &why);
    if (!parsed) {
        WbLog::log(QStringLiteral("Error parsing JSON: record ") + QString::fromStdString(why));
        return;
    }
    const ordered_json& map = *parsed;
    // Valid JSON such as an array or a number is dropped here too.
    if (!map.is_object()) {
        WbLog::log(QStringLiteral("Error parsing JSON: not an object"));
        return;
    }
    // Copy the list: a listener may add another.
    const auto listeners = recordListeners_;
    for (const auto& listener : listeners) listener(map);
}

void CursorController::addRecordListener(std::function<void(const ordered_json&)> listener) {
    recordListeners_.push_back(std::move(listener));
}

void CursorController::startListening() {
    if (listening_) return;
    listening_ = true;
    addRecordListener([this](const ordered_json& map) { _processData(map); });
}

void CursorController::updateCursorPosition(double w, double h) {
    setPosition(QPointF(relativePosition.x() * w, relativePosition.y() * h));
}

void CursorController::dispose() {
    disposed_ = true;
    stopGlide();
    recordListeners_.clear();
}

void CursorController::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!disposed_) emit visibleChanged(visible_);
}

void CursorController::setPosition(QPointF point) {
    if (point == position_) return;
    position_ = point;
    if (!disposed_) emit positionChanged(position_);
}

void CursorController::stopGlide() {
    glideTimer.reset();
    glidePoints.clear();
    glideIndex_ = 0;
}

QPointF CursorController::_updateCursorPosition(QPointF relative) {
    const GlobalDataManager& g = GlobalDataManager::instance();
    return {relative.x() * g.drawerWidth, relative.y() * g.drawerHeight};
}

double CursorController::_calculateDistance(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

void CursorController::_processData(const ordered_json& map) {
    QString error;
    const std::optional<LaserRecord> record = LaserRecord::read(map, &error);
    if (!record) {
        WbLog::log(QStringLiteral("laser record dropped: ") + error);
        return;
    }
    // Every readable record sets the visibility, whatever its type; only an active Move goes on to
    // change position and speed.
    setVisible(record->isActive);
    if (record->type != QLatin1String("Move") || !record->isActive) {
        if (record->type == QLatin1String("Exit")) {
            setVisible(false);
            stopGlide();
        }
        return;
    }
    relativePosition = record->position;
    const QPointF c = _updateCursorPosition(relativePosition);
    if (record->isKeyPoint) {
        glideTimer.reset();
        // The first key point has no start for a glide, so the dot is placed on it at once.
        if (!lastKeyPoint) {
            setPosition(c);
        } else {
            // The dot stays where it is until the glide moves it (no jump to c and back).
            _interpolatePoints(*lastKeyPoint, c);
        }
        lastKeyPoint = c;
    } else if (!isGliding()) {
        // During a glide an ordinary point leaves the dot alone, but still counts for the speed
        // below.
        setPosition(c);
    }
    if (lastTimestamp) {
        const double dt = double(record->timestamp - *lastTimestamp) / 1000.0;
        // Pixels per second from the last key point: 60 px with 200 ms between records gives 300.
        // A key point has just become lastKeyPoint itself, so its distance is 0. Equal or earlier
        // timestamps keep the old speed, which also avoids dividing by zero.
        if (dt > 0) lastSpeed = lastKeyPoint ? _calculateDistance(*lastKeyPoint, c) / dt : 0.0;
    }
    lastTimestamp = record->timestamp;
}

void CursorController::_interpolatePoints(QPointF a, QPointF b) {
    glidePoints.clear();
    const double d = _calculateDistance(a, b);
    // One intermediate point per 10 px, held between 3 and 10: 50 px gives 5, 300 px gives 10.
    const long n = std::max(3L, std::min(10L, std::lround(d / 10.0)));
    for (long i = 1; i <= n; ++i) glidePoints.push_back(a + (b - a) * (double(i) / double(n + 1)));
    // The target is added as it is, so the glide ends on it without rounding error.
    glidePoints.push_back(b);
    glideTimer.reset();
    const double v = lastSpeed > 0 ? lastSpeed : kDefaultSpeed;
    // The travel time is shared among n + 1 steps: 50 px at 300 px/s takes 167 ms, and 6 steps
    // make 28 ms each.
    glidePeriodMs_ = int(std::lround(d / v * 1000.0 / double(n + 1)));
    glideIndex_ = 0;
    glideTimer = timers_.startPeriodic(glidePeriodMs_, [this] {
        if (glideIndex_ >= glidePoints.size()) {
            glideTimer.reset();
            return;
        }
        setPosition(glidePoints[glideIndex_++]);
        // Stopping with the last point, not one tick later, lets the next ordinary move place the
        // dot immediately.
        if (glideIndex_ >= glidePoints.size()) glideTimer.reset();
    });
}
