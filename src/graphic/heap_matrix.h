#pragma once

#include <glm/mat4x4.hpp>
#include <optional>

// An optional 4 x 4 matrix in one pointer. Most graphics are never moved, so a matrix held in place
// (twice, 136 bytes each) would cost more than a short stroke's points; an identity matrix is shared
// and only copied out when written through.
class HeapMatrix {
public:
    HeapMatrix() = default;
    HeapMatrix(std::nullopt_t) {}                     // NOLINT: reads like std::optional
    HeapMatrix(const glm::dmat4& m) { assign(m); }    // NOLINT
    HeapMatrix(const std::optional<glm::dmat4>& m) {  // NOLINT
        if (m) assign(*m);
    }
    HeapMatrix(const HeapMatrix& other);
    HeapMatrix(HeapMatrix&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    HeapMatrix& operator=(const HeapMatrix& other);
    HeapMatrix& operator=(HeapMatrix&& other) noexcept;
    HeapMatrix& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    HeapMatrix& operator=(const glm::dmat4& m) {
        assign(m);
        return *this;
    }
    HeapMatrix& operator=(const std::optional<glm::dmat4>& m);
    ~HeapMatrix() { reset(); }

    [[nodiscard]] bool has_value() const { return p_ != nullptr; }  // NOLINT: std::optional's name
    explicit operator bool() const { return p_ != nullptr; }
    [[nodiscard]] const glm::dmat4& operator*() const { return *p_; }
    // Writing through makes the shared identity a matrix of this graphic's own.
    [[nodiscard]] glm::dmat4& operator*() { return *own(); }
    const glm::dmat4* operator->() const { return p_; }
    // The matrix, or null when there is none.
    [[nodiscard]] const glm::dmat4* get() const { return p_; }
    glm::dmat4* operator->() { return own(); }
    [[nodiscard]] const glm::dmat4& value() const;
    [[nodiscard]] glm::dmat4 value_or(const glm::dmat4& fallback) const { return p_ ? *p_ : fallback; }  // NOLINT
    void reset();
    glm::dmat4& emplace(const glm::dmat4& m) {
        assign(m);
        return *own();
    }
    operator std::optional<glm::dmat4>() const {  // NOLINT: passes where an optional is taken
        return p_ ? std::optional<glm::dmat4>(*p_) : std::nullopt;
    }

    friend bool operator==(const HeapMatrix& a, const HeapMatrix& b) {
        return a.p_ == b.p_ || (a.p_ && b.p_ && *a.p_ == *b.p_);
    }
    friend bool operator==(const HeapMatrix& a, const glm::dmat4& m) { return a.p_ && *a.p_ == m; }
    friend bool operator==(const HeapMatrix& a, std::nullopt_t) { return !a.p_; }

    // Heap bytes held (0 when empty or identity).
    [[nodiscard]] std::size_t bytesHeld() const;

private:
    void assign(const glm::dmat4& m);
    glm::dmat4* own();
    [[nodiscard]] bool shared() const;

    glm::dmat4* p_ = nullptr;  // none, the shared identity, or owned
};
