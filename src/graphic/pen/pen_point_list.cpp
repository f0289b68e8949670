/*
 * Packs stroke samples into one run of 32-bit slots and gives their values back exactly. For each
 * value append looks for a code that restores it from a slot, proving it by decoding; a value with
 * no such code makes widen copy its column into full-size storage. Pressure and word sit once at
 * the front while the samples agree, and unshare rewrites the slots when one differs. Reads find
 * their slot through the two sharing flags, so flags and layout must change together. The first
 * sample fixes the time base and the drawer scales for the whole list.
 */
#include "graphic/pen/pen_point_list.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "model/f_global_data_manager.h"

namespace {

constexpr int kTimeBits = 23;
constexpr std::uint32_t kTimeMask = (1U << kTimeBits) - 1;
// The offset is a signed 23-bit number, so it runs from -4194304 to 4194303.
constexpr qint64 kMaxOffset = (1LL << (kTimeBits - 1)) - 1;
constexpr qint64 kMinOffset = -(1LL << (kTimeBits - 1));
constexpr std::uint32_t kScaleCode = 6;
constexpr std::uint32_t kFullCode = 7;
constexpr double kPowers[6] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5};
// Records carry four decimals and pressures mostly none: try those first.
constexpr std::uint32_t kTryOrder[6] = {4, 0, 1, 2, 3, 5};

// Compares bits because == would take 0.0 and -0.0 as equal, and the sign would be lost.
bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Rounded to `code` decimals, correctly, so it is the double a parser makes of that decimal text.
double decimal(std::uint32_t slot, std::uint32_t code) {
    // 0.1234 comes back from the float slightly off; times 1e4 it rounds to 1234, and 1234 / 1e4
    // is the double 0.1234 again.
    const double d = std::bit_cast<float>(slot);
    return std::nearbyint(d * kPowers[code]) / kPowers[code];
}

// Pointer positions come in 16.16 fixed point (or coarser): with a scale, the slot holds the pixel
// as such an integer, so that dividing it by the drawer size repeats the division that made the value.
constexpr double kFixedOne = 65536.0;

double fromFixed(std::uint32_t slot, int scale) {
    // The signed cast keeps negative pixels. Dividing by 65536 is exact, so only the division by
    // the scale rounds.
    return static_cast<double>(static_cast<std::int32_t>(slot)) / kFixedOne / scale;
}

// A slot back to its double; `scale` 0 reads the scale code as the float itself.
double decode(std::uint32_t slot, std::uint32_t code, int scale) {
    if (code < kScaleCode) return decimal(slot, code);
    return scale > 0 ? fromFixed(slot, scale) : static_cast<double>(std::bit_cast<float>(slot));
}

std::uint32_t codeOf(std::uint32_t word, int column) { return (word >> (kTimeBits + 3 * column)) & 7U; }

}  // namespace

// The code that gives v back bit for bit from the slot f (set here), or kFullCode.
std::uint32_t PenPointList::scaledCode(double v, std::uint32_t& f, int scale) const {
    f = std::bit_cast<std::uint32_t>(static_cast<float>(v));
    // The first code that fits wins, so 1.0 gets 4 rather than 0. Under one scale equal values get
    // equal codes, which lets samples share a word.
    for (std::uint32_t code : kTryOrder) {
        if (same(decimal(f, code), v)) return code;
    }
    if (scale > 0) {
        const double fixed = std::nearbyint(v * scale * kFixedOne);
        // Casting a double outside the 32-bit range is undefined, so the range is checked first.
        // With scale 1920, 100.5 / 1920 gives 6586368 here, which decodes to the same double.
        if (std::fabs(fixed) < 2147483648.0) {
            const auto slot = static_cast<std::uint32_t>(static_cast<std::int32_t>(fixed));
            if (same(fromFixed(slot, scale), v)) {
                f = slot;
                return kScaleCode;
            }
        }
    } else if (same(static_cast<double>(std::bit_cast<float>(f)), v)) {
        return kScaleCode;
    }
    // Nobody reads the slot of a value kept in full; a constant 0 keeps such samples alike, so
    // they can still share.
    f = 0;
    return kFullCode;
}

PenPointList::PenPointList(const QList<PenPoint>& list) {
    reserve(list.size());
    for (const PenPoint& p : list) append(p);
}

PenPointList::PenPointList(const PenPointList& other)
    : data_(other.data_), wide_(other.wide_ ? std::make_unique<Wide>(*other.wide_) : nullptr),
      timeBase_(other.timeBase_), scaleX_(other.scaleX_), pressureShared_(other.pressureShared_),
      scaleY_(other.scaleY_), wordShared_(other.wordShared_) {}

PenPointList& PenPointList::operator=(const PenPointList& other) {
    if (this == &other) return *this;
    data_ = other.data_;
    wide_ = other.wide_ ? std::make_unique<Wide>(*other.wide_) : nullptr;
    timeBase_ = other.timeBase_;
    scaleX_ = other.scaleX_;
    scaleY_ = other.scaleY_;
    pressureShared_ = other.pressureShared_;
    wordShared_ = other.wordShared_;
    return *this;
}

PenPointList::~PenPointList() = default;

PenPointList::Sample PenPointList::sample(size_t k) const {
    return Sample{data_[base(k)], data_[base(k) + 1], pressureSlot(k), word(k)};
}

// Copies the samples out under the old layout before a flag changes, since the flags decide where
// slots lie. Unsharing the pressure turns p, w, x0, y0 into w, x0, y0, p. The list must not be
// empty, as the shared values are taken from the first sample.
void PenPointList::unshare(int column) {
    std::vector<Sample> all;
    all.reserve(static_cast<size_t>(size()));
    for (size_t k = 0; k < static_cast<size_t>(size()); ++k) all.push_back(sample(k));
    if (column == 2) pressureShared_ = 0;
    if (column == 3) wordShared_ = 0;
    std::vector<std::uint32_t> out;
    // Keeps the capacity reserved earlier, and at least room for the sample about to be appended.
    out.reserve(std::max(data_.capacity(), sharedSlots() + (all.size() + 1) * stride()));
    if (pressureShared_) out.push_back(all.front().pressure);
    if (wordShared_) out.push_back(all.front().word);
    for (const Sample& s : all) {
        out.push_back(s.x);
        out.push_back(s.y);
        if (!pressureShared_) out.push_back(s.pressure);
        if (!wordShared_) out.push_back(s.word);
    }
    data_ = std::move(out);
}

double PenPointList::xAt(size_t k) const {
    // Once a column is wide its slots and codes no longer count, even for samples stored before
    // that.
    if (wide_ && (wide_->columns & kWideX)) return wide_->x[k];
    return decode(data_[base(k)], codeOf(word(k), 0), scaleX_);
}

double PenPointList::yAt(size_t k) const {
    if (wide_ && (wide_->columns & kWideY)) return wide_->y[k];
    return decode(data_[base(k) + 1], codeOf(word(k), 1), scaleY_);
}

double PenPointList::pressureAt(size_t k) const {
    if (wide_ && (wide_->columns & kWidePressure)) return wide_->pressure[k];
    return decode(pressureSlot(k), codeOf(word(k), 2), 0);
}

qint64 PenPointList::timeAt(size_t k) const {
    if (wide_ && (wide_->columns & kWideTime)) return wide_->time[k];
    // Sign-extends the 23-bit offset.
    const std::uint32_t word = this->word(k);
    // The shift by 9 brings the offset's sign bit to the top: 0x7FFFFF becomes 0xFFFFFE00, and
    // shifting back gives -1.
    const auto raw = static_cast<std::int32_t>((word & kTimeMask) << (32 - kTimeBits)) >> (32 - kTimeBits);
    return timeBase_ + raw;
}

PenPoint PenPointList::at(qsizetype i) const {
    const auto k = static_cast<size_t>(i);
    return PenPoint(QPointF(xAt(k), yAt(k)), timeAt(k), pressureAt(k), 1);
}

QPointF PenPointList::pointAt(qsizetype i) const {
    const auto k = static_cast<size_t>(i);
    return {xAt(k), yAt(k)};
}

void PenPointList::widen(unsigned column) {
    if (!wide_) wide_ = std::make_unique<Wide>();
    const auto n = static_cast<size_t>(size());
    // Room for as many samples as the slots can hold; the inner min stops the unsigned subtraction
    // from wrapping when nothing is reserved.
    const size_t room = std::max((data_.capacity() - std::min(data_.capacity(), sharedSlots())) / stride(), n + 1);
    const auto fill = [&](auto& out, auto read) {
        out.reserve(room);
        for (size_t k = 0; k < n; ++k) out.push_back(read(k));
    };
    if (column == kWideX) fill(wide_->x, [this](size_t k) { return xAt(k); });
    if (column == kWideY) fill(wide_->y, [this](size_t k) { return yAt(k); });
    if (column == kWidePressure) fill(wide_->pressure, [this](size_t k) { return pressureAt(k); });
    if (column == kWideTime) fill(wide_->time, [this](size_t k) { return timeAt(k); });
    // Set last: with the bit set earlier, the fill above would read from the very column it is
    // filling.
    wide_->columns |= column;
}

void PenPointList::append(const PenPoint& p) {
    const qint64 t = p.eventTime;
    const double x = p.point.x();
    const double y = p.point.y();
    const double pressure = p.pressure.value_or(1.0);
    if (isEmpty()) {
        data_.clear();
        pressureShared_ = 1;
        wordShared_ = 1;
        wide_.reset();
        timeBase_ = t;
        const auto& g = GlobalDataManager::instance();
        // Bounded to the 31 bits kept; a drawer wider than that has no 16.16 pixels anyway.
        scaleX_ = std::clamp(g.drawerWidth, 0, 0x3FFFFFFF);
        scaleY_ = std::clamp(g.drawerHeight, 0, 0x3FFFFFFF);
    }
    const unsigned wide = wideColumns();
    Sample s{0, 0, 0, 0};
    const std::uint32_t cx = (wide & kWideX) ? kFullCode : scaledCode(x, s.x, scaleX_);
    const std::uint32_t cy = (wide & kWideY) ? kFullCode : scaledCode(y, s.y, scaleY_);
    const std::uint32_t cp = (wide & kWidePressure) ? kFullCode : scaledCode(pressure, s.pressure, 0);
    long long offset = 0;
    bool timeFits = false;
    if (!(wide & kWideTime)) {
        // Two distant times can differ by more than 64 bits hold, so an overflow counts as not
        // fitting.
        const bool overflow = __builtin_sub_overflow(static_cast<long long>(t), timeBase_, &offset);
        timeFits = !overflow && offset >= kMinOffset && offset <= kMaxOffset;
    }
    // Widening copies the samples stored so far, so it must come before this one is added; its own
    // full values follow at the end.
    if (cx == kFullCode && !(wide & kWideX)) widen(kWideX);
    if (cy == kFullCode && !(wide & kWideY)) widen(kWideY);
    if (cp == kFullCode && !(wide & kWidePressure)) widen(kWidePressure);
    if (!timeFits && !(wide & kWideTime)) widen(kWideTime);
    // Codes 4, 4 and 4 make 4 + 32 + 256 = 292, which fills the nine bits above the offset.
    const std::uint32_t codes = cx | (cy << 3) | (cp << 6);
    s.word = (codes << kTimeBits) | (timeFits ? static_cast<std::uint32_t>(offset) & kTimeMask : 0U);
    if (data_.empty()) {
        data_.push_back(s.pressure);
        data_.push_back(s.word);
    } else {
        if (pressureShared_ && s.pressure != data_[0]) unshare(2);
        // The index is read after a possible unshare(2), which moves the shared word from slot 1
        // to slot 0.
        if (wordShared_ && s.word != data_[pressureShared_]) unshare(3);
    }
    data_.push_back(s.x);
    data_.push_back(s.y);
    if (!pressureShared_) data_.push_back(s.pressure);
    if (!wordShared_) data_.push_back(s.word);
    if (wide_) {
        if (wide_->columns & kWideX) wide_->x.push_back(x);
        if (wide_->columns & kWideY) wide_->y.push_back(y);
        if (wide_->columns & kWidePressure) wide_->pressure.push_back(pressure);
        if (wide_->columns & kWideTime) wide_->time.push_back(t);
    }
}

// The scales may keep old values, because the next append to the empty list sets them again.
void PenPointList::clear() {
    data_.clear();
    pressureShared_ = 1;
    wordShared_ = 1;
    wide_.reset();
    timeBase_ = 0;
}

void PenPointList::reserve(qsizetype n) {
    const auto k = static_cast<size_t>(std::max<qsizetype>(0, n));
    // Counts with the present stride: 100 samples take 202 slots while both values are shared, and
    // more once one is not.
    data_.reserve(sharedSlots() + k * stride());
    if (!wide_) return;
    if (wide_->columns & kWideX) wide_->x.reserve(k);
    if (wide_->columns & kWideY) wide_->y.reserve(k);
    if (wide_->columns & kWidePressure) wide_->pressure.reserve(k);
    if (wide_->columns & kWideTime) wide_->time.reserve(k);
}

void PenPointList::squeeze() {
    data_.shrink_to_fit();
    if (!wide_) return;
    wide_->x.shrink_to_fit();
    wide_->y.shrink_to_fit();
    wide_->pressure.shrink_to_fit();
    wide_->time.shrink_to_fit();
}

QList<PenPoint> PenPointList::toList() const {
    QList<PenPoint> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) out.append(at(i));
    return out;
}

std::size_t PenPointList::bytesHeld() const {
    std::size_t bytes = data_.capacity() * sizeof(std::uint32_t);
    if (wide_) {
        bytes += sizeof(Wide) + (wide_->x.capacity() + wide_->y.capacity() + wide_->pressure.capacity()) * sizeof(double) +
                 wide_->time.capacity() * sizeof(qint64);
    }
    return bytes;
}
