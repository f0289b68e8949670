#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>
#include <cstdint>
#include <iterator>
#include <vector>

#include "graphic/pen/pen_point.h"

// The stored samples of a stroke, kept compactly: a stroke may hold a million of them. A point
// costs 28 bytes (position 16, pressure 8, time 4 as an offset from the first sample; times
// farther apart than an int32 switch the list to full 8-byte times). Stored samples are always
// clones (PenPoint::clone): pressure set, tool type 1, so neither is stored as optional.
class PenPointList {
public:
    PenPointList() = default;
    PenPointList(const QList<PenPoint>& list);  // NOLINT: a list of points converts freely

    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(xy_.size()); }
    [[nodiscard]] bool isEmpty() const { return xy_.empty(); }
    [[nodiscard]] bool empty() const { return xy_.empty(); }

    // The sample as a value (there is no stored PenPoint to refer to).
    [[nodiscard]] PenPoint operator[](qsizetype i) const { return at(i); }
    [[nodiscard]] PenPoint at(qsizetype i) const;
    [[nodiscard]] PenPoint first() const { return at(0); }
    [[nodiscard]] PenPoint last() const { return at(size() - 1); }
    // Position only, without building a PenPoint.
    [[nodiscard]] QPointF pointAt(qsizetype i) const { return xy_[static_cast<size_t>(i)]; }

    // Stores p.clone().
    void append(const PenPoint& p);
    void clear();
    void reserve(qsizetype n);
    // Drops the growth reserve once a stroke is complete.
    void squeeze();

    [[nodiscard]] QList<PenPoint> toList() const;
    // Heap bytes held, capacity included.
    [[nodiscard]] std::size_t bytesHeld() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PenPoint;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PenPoint;
        const_iterator(const PenPointList* list, qsizetype i) : list_(list), i_(i) {}
        PenPoint operator*() const { return list_->at(i_); }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const PenPointList* list_;
        qsizetype i_;
    };
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }

private:
    void widenTimes();

    std::vector<QPointF> xy_;
    std::vector<double> pressure_;
    std::vector<std::int32_t> timeOffset_;  // from timeBase_, while narrow
    std::vector<qint64> wideTime_;          // all times, once one offset did not fit
    qint64 timeBase_ = 0;
    bool wide_ = false;
};
