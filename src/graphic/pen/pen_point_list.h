#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "graphic/pen/pen_point.h"

// The stored samples of a stroke, kept compactly: a stroke may hold a million of them, and a page
// tens of thousands of short ones. A sample is at most 16 bytes: position and pressure as floats, and
// a word holding the time as an offset from the first sample plus, per value, how the slot gives back
// the exact double it came from: a float rounded to its decimals (what records carry), a 16.16 pixel
// divided by the drawer size (pointer input), or a float as it is. A pressure or word that every
// sample so far shares is kept once: a stroke from a record (no times, one pressure) costs 8 bytes a
// sample, one drawn with a mouse 12. Every value comes back bit for bit, so strokes write out the very
// texts they were read from and paint as they did. A column whose value none of these gives back
// (a computed pressure, a time far from the first sample) is kept in full beside the samples, for the
// whole list from then on. Stored samples are always clones (PenPoint::clone): pressure set, tool
// type 1, so neither is stored as optional.
class PenPointList {
public:
    PenPointList() = default;
    PenPointList(const QList<PenPoint>& list);  // NOLINT: a list of points converts freely
    PenPointList(const PenPointList& other);
    PenPointList(PenPointList&& other) noexcept = default;
    PenPointList& operator=(const PenPointList& other);
    PenPointList& operator=(PenPointList&& other) noexcept = default;
    ~PenPointList();

    [[nodiscard]] qsizetype size() const {
        return data_.empty() ? 0 : static_cast<qsizetype>((data_.size() - sharedSlots()) / stride());
    }
    [[nodiscard]] bool isEmpty() const { return size() == 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }

    // The sample as a value (there is no stored PenPoint to refer to).
    [[nodiscard]] PenPoint operator[](qsizetype i) const { return at(i); }
    [[nodiscard]] PenPoint at(qsizetype i) const;
    [[nodiscard]] PenPoint first() const { return at(0); }
    [[nodiscard]] PenPoint last() const { return at(size() - 1); }
    // Position only, without building a PenPoint.
    [[nodiscard]] QPointF pointAt(qsizetype i) const;

    // Stores p.clone().
    void append(const PenPoint& p);
    void clear();
    void reserve(qsizetype n);
    // Drops the growth reserve once a stroke is complete.
    void squeeze();

    // Columns kept in full beside the samples (see the class comment).
    static constexpr unsigned kWideX = 1, kWideY = 2, kWidePressure = 4, kWideTime = 8;
    [[nodiscard]] unsigned wideColumns() const { return wide_ ? wide_->columns : 0U; }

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
    struct Sample {
        // Bits of a float, or a 16.16 pixel (see the codes).
        std::uint32_t x;
        std::uint32_t y;
        std::uint32_t pressure;
        // Bits 0-22: signed time offset from timeBase_; bits 23-31: three 3-bit codes (x, y,
        // pressure): 0-5 decimals, 6 the scale (pressure: the float as it is), 7 kept in full.
        std::uint32_t word;
    };
    static_assert(sizeof(Sample) == 16);

    // The columns kept in full; only those named in `columns` are filled, one entry per sample.
    struct Wide {
        unsigned columns = 0;
        std::vector<double> x;
        std::vector<double> y;
        std::vector<double> pressure;
        std::vector<qint64> time;
    };

    // Slots in front of the samples (the shared pressure, then the shared word) and slots per sample
    // (x, y, then the pressure and the word unless shared).
    [[nodiscard]] size_t sharedSlots() const { return pressureShared_ + wordShared_; }
    [[nodiscard]] size_t stride() const { return 4U - pressureShared_ - wordShared_; }
    [[nodiscard]] size_t base(size_t k) const { return sharedSlots() + k * stride(); }
    [[nodiscard]] std::uint32_t pressureSlot(size_t k) const {
        return pressureShared_ ? data_[0] : data_[base(k) + 2];
    }
    [[nodiscard]] std::uint32_t word(size_t k) const {
        return wordShared_ ? data_[pressureShared_] : data_[base(k) + 2 + (pressureShared_ ? 0 : 1)];
    }
    [[nodiscard]] Sample sample(size_t k) const;
    // Gives the shared pressure (column 2) or word (column 3) a slot in every sample.
    void unshare(int column);

    [[nodiscard]] double xAt(size_t k) const;
    [[nodiscard]] double yAt(size_t k) const;
    [[nodiscard]] double pressureAt(size_t k) const;
    [[nodiscard]] qint64 timeAt(size_t k) const;
    // Starts keeping `column` in full, filled with the samples so far.
    void widen(unsigned column);
    [[nodiscard]] std::uint32_t scaledCode(double v, std::uint32_t& f, int scale) const;

    // The shared slots, then the samples' slots (see sharedSlots and stride).
    std::vector<std::uint32_t> data_;
    std::unique_ptr<Wide> wide_;
    qint64 timeBase_ = 0;
    // The drawer size pointer input was divided by, taken at the first sample; 0 while unknown.
    std::int32_t scaleX_ : 31 = 0;
    // Whether the samples share one pressure slot / one word (true while the list is empty).
    std::uint32_t pressureShared_ : 1 = 1;
    std::int32_t scaleY_ : 31 = 0;
    std::uint32_t wordShared_ : 1 = 1;
};
