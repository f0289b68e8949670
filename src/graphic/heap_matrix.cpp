/*
 * Keeps an optional matrix as one pointer with three states: null, the address of a static
 * identity, or a heap matrix owned by this object. assign() picks the state from the value, own()
 * turns the shared identity into a private copy before writing, and reset() deletes only what is
 * owned.
 */
#include "graphic/heap_matrix.h"

#include <cstring>
#include <stdexcept>

namespace {
// Never written: own() copies it out before any write.
glm::dmat4* sharedIdentity() {
    static glm::dmat4 identity(1.0);
    return &identity;
}

// Bit for bit, so a -0.0 entry keeps its sign in the records.
bool isIdentity(const glm::dmat4& m) {
    static const glm::dmat4 identity(1.0);
    return std::memcmp(&m, &identity, sizeof(glm::dmat4)) == 0;
}
}  // namespace

bool HeapMatrix::shared() const { return p_ == sharedIdentity(); }

HeapMatrix::HeapMatrix(const HeapMatrix& other) {
    if (other.p_) assign(*other.p_);
}

HeapMatrix& HeapMatrix::operator=(const HeapMatrix& other) {
    if (this == &other) return *this;
    if (other.p_) {
        assign(*other.p_);
    } else {
        reset();
    }
    return *this;
}

HeapMatrix& HeapMatrix::operator=(HeapMatrix&& other) noexcept {
    if (this == &other) return *this;
    // Frees the old matrix before the pointer is taken over; the source is left empty, so only one
    // object deletes it.
    reset();
    p_ = other.p_;
    other.p_ = nullptr;
    return *this;
}

HeapMatrix& HeapMatrix::operator=(const std::optional<glm::dmat4>& m) {
    if (m) {
        assign(*m);
    } else {
        reset();
    }
    return *this;
}

const glm::dmat4& HeapMatrix::value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
}

void HeapMatrix::reset() {
    if (p_ && !shared()) delete p_;
    p_ = nullptr;
}

void HeapMatrix::assign(const glm::dmat4& m) {
    if (isIdentity(m)) {
        reset();
        p_ = sharedIdentity();
    } else if (p_ && !shared()) {
        *p_ = m;
    } else {
        // Reached with null or the shared identity, so there is nothing to free.
        p_ = new glm::dmat4(m);
    }
}

glm::dmat4* HeapMatrix::own() {
    // An empty matrix stays null here, so writing through needs has_value() first.
    if (shared()) p_ = new glm::dmat4(1.0);
    return p_;
}

std::size_t HeapMatrix::bytesHeld() const { return p_ && !shared() ? sizeof(glm::dmat4) : 0; }
