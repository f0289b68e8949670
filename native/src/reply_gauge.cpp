/*
 * Measures each reply against the cap by switching between header lines and bulk bodies. Bytes of
 * a body are skipped in bulk by feed(), which otherwise gathers a line for header() to read; that
 * sets a body length, opens an array or finishes an element. The count returns to zero in
 * elementDone() when the outermost element is complete, so replies are measured one by one.
 */
#include "reply_gauge.h"

#include <algorithm>
#include <cstdlib>

void ReplyGauge::reset() {
    replyBytes_ = 0;
    line_.clear();
    lineBytes_ = 0;
    bodyLeft_ = -1;
    open_.clear();
    over_ = false;
}

bool ReplyGauge::feed(const char* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size && !over_) {
        if (bodyLeft_ >= 0) {
            const std::size_t take = std::min<std::size_t>(std::size_t(bodyLeft_), size - i);
            bodyLeft_ -= int64_t(take);
            replyBytes_ += take;
            i += take;
            if (bodyLeft_ == 0) {
                bodyLeft_ = -1;
                elementDone();
            }
            continue;
        }
        const char c = data[i++];
        ++replyBytes_;
        ++lineBytes_;
        if (line_.size() < 32) line_ += c;
        if (c == '\n' && !header()) over_ = true;
        if (replyBytes_ > cap_) over_ = true;
    }
    return !over_;
}

bool ReplyGauge::header() {
    const char type = line_.empty() ? '\0' : line_[0];
    const long long n = line_.size() > 1 ? std::strtoll(line_.c_str() + 1, nullptr, 10) : 0;
    line_.clear();
    lineBytes_ = 0;
    switch (type) {
        case '$':
            if (n < 0) {
                elementDone();
                return true;
            }
            // The 2 is the closing CRLF: with a cap of 100, "$90" and its line end give 5 + 90 + 2
            // = 97 and pass, while "$94" gives 101 and is refused.
            if (replyBytes_ + std::size_t(n) + 2 > cap_) return false;
            bodyLeft_ = n + 2;
            if (bodyLeft_ == 0) elementDone();
            return true;
        case '*':
            if (n <= 0) {
                elementDone();
                return true;
            }
            // Every element takes at least three bytes.
            if (uint64_t(n) > (cap_ - std::min(cap_, replyBytes_)) / 3) return false;
            open_.push_back(n);
            return true;
        default:  // a line of its own; anything malformed is the reader's to refuse
            elementDone();
            return true;
    }
}

void ReplyGauge::elementDone() {
    // A finished array is itself one element of the array around it, so the loop climbs until one
    // still has elements due.
    while (!open_.empty()) {
        if (--open_.back() > 0) return;
        open_.pop_back();
    }
    replyBytes_ = 0;
}
