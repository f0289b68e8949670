#include "graphic/pen/pen_point_list.h"

#include <algorithm>
#include <limits>

PenPointList::PenPointList(const QList<PenPoint>& list) {
    reserve(list.size());
    for (const PenPoint& p : list) append(p);
}

PenPoint PenPointList::at(qsizetype i) const {
    const auto k = static_cast<size_t>(i);
    const qint64 t = wide_ ? wideTime_[k] : timeBase_ + timeOffset_[k];
    return PenPoint(xy_[k], t, pressure_[k], 1);
}

void PenPointList::append(const PenPoint& p) {
    const qint64 t = p.eventTime;
    if (xy_.empty()) {
        timeBase_ = t;
        wide_ = false;
        timeOffset_.clear();
        wideTime_.clear();
    }
    if (!wide_) {
        long long offset = 0;
        const bool overflow = __builtin_sub_overflow(static_cast<long long>(t), timeBase_, &offset);
        if (!overflow && offset >= std::numeric_limits<std::int32_t>::min() &&
            offset <= std::numeric_limits<std::int32_t>::max()) {
            timeOffset_.push_back(static_cast<std::int32_t>(offset));
        } else {
            widenTimes();
            wideTime_.push_back(t);
        }
    } else {
        wideTime_.push_back(t);
    }
    xy_.push_back(p.point);
    pressure_.push_back(p.pressure.value_or(1.0));
}

void PenPointList::widenTimes() {
    wideTime_.clear();
    wideTime_.reserve(timeOffset_.capacity());
    for (std::int32_t o : timeOffset_) wideTime_.push_back(timeBase_ + o);
    timeOffset_.clear();
    timeOffset_.shrink_to_fit();
    wide_ = true;
}

void PenPointList::clear() {
    xy_.clear();
    pressure_.clear();
    timeOffset_.clear();
    wideTime_.clear();
    wide_ = false;
    timeBase_ = 0;
}

void PenPointList::reserve(qsizetype n) {
    const auto k = static_cast<size_t>(std::max<qsizetype>(0, n));
    xy_.reserve(k);
    pressure_.reserve(k);
    if (wide_) {
        wideTime_.reserve(k);
    } else {
        timeOffset_.reserve(k);
    }
}

void PenPointList::squeeze() {
    xy_.shrink_to_fit();
    pressure_.shrink_to_fit();
    timeOffset_.shrink_to_fit();
    wideTime_.shrink_to_fit();
}

QList<PenPoint> PenPointList::toList() const {
    QList<PenPoint> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) out.append(at(i));
    return out;
}

std::size_t PenPointList::bytesHeld() const {
    return xy_.capacity() * sizeof(QPointF) + pressure_.capacity() * sizeof(double) +
           timeOffset_.capacity() * sizeof(std::int32_t) + wideTime_.capacity() * sizeof(qint64);
}
