#pragma once

#include <QString>

#include <optional>

// The reach of a clear-all, carried in its record: everybody's graphics, the local user's, or
// everybody else's.
class FClearAllEnum {
public:
    enum Value : int { allType = 0, selfType = 1, otherType = 2 };

    constexpr FClearAllEnum(Value v = selfType) : value_(v) {}
    constexpr operator Value() const { return value_; }
    [[nodiscard]] constexpr int code() const { return value_; }

    // Throws std::invalid_argument "Invalid Status code: <code>" for any other code.
    [[nodiscard]] static FClearAllEnum fromCode(int code);
    // The same without throwing, so a reader can refuse a record before it touches anything.
    [[nodiscard]] static std::optional<FClearAllEnum> tryFromCode(int code);
    // "FClearAllEnum.selfType" and so on.
    [[nodiscard]] QString toString() const;

private:
    Value value_;
};
