#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Follows the framing of the replies a server sends, byte by byte as they arrive, so that a reply
// larger than the cap is refused from its header, before the library buffers it: a bulk string or
// array whose declared length alone passes the cap, or a reply whose bytes so far do.
class ReplyGauge {
public:
    explicit ReplyGauge(std::size_t cap) : cap_(cap) {}

    // False once the reply these bytes belong to passes the cap (and from then on).
    [[nodiscard]] bool feed(const char* data, std::size_t size);
    [[nodiscard]] std::size_t cap() const { return cap_; }
    [[nodiscard]] bool over() const { return over_; }
    void reset();

private:
    void elementDone();
    bool header();

    std::size_t cap_;
    std::size_t replyBytes_ = 0;  // of the reply being received
    std::string line_;            // the header line so far (its first bytes are enough)
    std::size_t lineBytes_ = 0;
    int64_t bodyLeft_ = -1;      // bytes of a bulk body and its CRLF still to come, -1 in a header
    std::vector<int64_t> open_;  // elements still due in each open array
    bool over_ = false;
};
