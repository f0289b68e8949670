#pragma once

#include <QString>
#include <memory>

// A text most objects leave empty, in one pointer: a QString in place would cost 24 bytes on every
// graphic for what only name labels use.
class SparseText {
public:
    SparseText() = default;
    SparseText(const QString& text) { assign(text); }  // NOLINT: reads like the QString it holds
    SparseText(const SparseText& other) { assign(other); }
    SparseText(SparseText&& other) noexcept = default;
    SparseText& operator=(const QString& text) {
        assign(text);
        return *this;
    }
    SparseText& operator=(const SparseText& other) {
        if (this != &other) assign(other);
        return *this;
    }
    SparseText& operator=(SparseText&& other) noexcept = default;
    ~SparseText() = default;

    [[nodiscard]] const QString& text() const { return text_ ? *text_ : empty(); }
    operator const QString&() const { return text(); }  // NOLINT
    [[nodiscard]] bool isEmpty() const { return !text_; }

    friend bool operator==(const SparseText& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const SparseText& a, const SparseText& b) { return a.text() == b.text(); }

private:
    static const QString& empty() {
        static const QString none;
        return none;
    }
    void assign(const QString& text) {
        if (text.isEmpty()) {
            text_.reset();
        } else {
            text_ = std::make_unique<QString>(text);
        }
    }

    std::unique_ptr<QString> text_;
};
