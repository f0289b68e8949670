#pragma once

#include <stdexcept>
#include <string>

// A record value of the wrong kind or out of range. Loaders raise it where a value is read
// without a default; an empty result instead means "this record builds nothing", so callers can
// tell the two apart.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const std::string& what) : std::runtime_error(what) {}
};
