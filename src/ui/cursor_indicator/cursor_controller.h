#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_qstring.h"
#include "utils/timer_source.h"

// The peers' laser pointer: their laser records arrive here and move a dot over this board's
// canvas, gliding between the received positions.
class CursorController : public QObject {
    Q_OBJECT

public:
    explicit CursorController(TimerSource& timers = TimerSource::standard(), QObject* parent = nullptr);
    ~CursorController() override;

    // Decodes one record's JSON text and hands the map to the record listeners; text that does not
    // decode to a map is logged ("Error parsing JSON: ...") and dropped.
    void addData(const std::string& jsonText);
    void addData(const QString& jsonText);
    // Starts processing the records (once).
    void startListening();
    // The canvas got the size w x h: the dot follows the last received position.
    void updateCursorPosition(double w, double h);
    void dispose();

    // The watched values: whether the peer's dot shows, and where (drawer pixels, relative to the
    // canvas).
    [[nodiscard]] bool visible() const { return visible_; }
    void setVisible(bool visible);
    [[nodiscard]] QPointF position() const { return position_; }

    [[nodiscard]] bool isGliding() const { return glideTimer && glideTimer->isActive(); }
    [[nodiscard]] int glidePeriodMs() const { return glidePeriodMs_; }

    // Listeners of the decoded records (the record stream).
    void addRecordListener(std::function<void(const ordered_json&)> listener);

    QPointF relativePosition{0, 0};
    std::optional<QPointF> lastKeyPoint;
    std::optional<qint64> lastTimestamp;
    double lastSpeed = 0.0;
    std::vector<QPointF> glidePoints;
    std::unique_ptr<TimerHandle> glideTimer;

signals:
    void visibleChanged(bool visible);
    void positionChanged(QPointF position);

private:
    void _processData(const ordered_json& map);
    // The received fractions in drawer pixels.
    [[nodiscard]] static QPointF _updateCursorPosition(QPointF relative);
    void _interpolatePoints(QPointF a, QPointF b);
    [[nodiscard]] static double _calculateDistance(QPointF a, QPointF b);
    void setPosition(QPointF point);
    void stopGlide();

    TimerSource& timers_;
    std::vector<std::function<void(const ordered_json&)>> recordListeners_;
    bool listening_ = false;
    bool disposed_ = false;
    bool visible_ = false;
    QPointF position_{0, 0};
    std::size_t glideIndex_ = 0;
    int glidePeriodMs_ = 0;
};
