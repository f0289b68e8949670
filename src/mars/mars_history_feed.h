#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/json_qstring.h"
#include "platform/port_message.h"

// A history delivery read one envelope at a time. The status is decoded at once; each envelope
// text is parsed only when it is taken (once), and the copies of the texts taken are given back as
// the reader goes, so a long history is never held parsed, nor held as text once it is applied.
class MarsHistoryFeed {
public:
    // fetchType of the record: a whole full history, an increment, and the pages of a full history
    // that the library hands over in several deliveries (all but the last "more follows").
    static constexpr int64_t kFullHistory = 0;
    static constexpr int64_t kIncrement = 1;
    static constexpr int64_t kHistoryPage = 2;
    static constexpr int64_t kLastHistoryPage = 3;

    // None (logged) when the record is refused. Takes over the copies the port made; a record
    // without them (made by hand) has its texts copied now, so the feed may outlive the message.
    [[nodiscard]] static std::unique_ptr<MarsHistoryFeed> read(PortBytes& bytes);
    // The fetch type of a history record without reading it; none for anything else.
    [[nodiscard]] static std::optional<int64_t> fetchTypeOf(const PortMessage& message);
    [[nodiscard]] static std::optional<int64_t> fetchTypeOf(const PortBytes& bytes);
    // Whether the fetch type is a full history or one of its pages.
    [[nodiscard]] static bool isHistoryPart(int64_t fetchType) {
        return fetchType == kFullHistory || fetchType == kHistoryPage || fetchType == kLastHistoryPage;
    }

    int64_t fetchType = kFullHistory;
    // Empty object for none, or when it did not decode.
    ordered_json status = ordered_json::object();
    bool hasStatus = false;

    // The next envelope that decodes, or none when every text is taken; a text that does not
    // decode is logged and skipped.
    [[nodiscard]] std::optional<ordered_json> next();
    // Whether the envelope next() gave last was read where the history was copied (a big one,
    // whose tree is slow to free).
    [[nodiscard]] bool lastWasBig() const { return lastWasBig_; }
    [[nodiscard]] bool atEnd() const { return next_ >= count_; }
    [[nodiscard]] std::size_t count() const { return count_; }

    // Whether this delivery completes a full history (a whole one, or its last page).
    [[nodiscard]] bool endsHistory() const {
        return fetchType == kFullHistory || fetchType == kLastHistoryPage;
    }

private:
    MarsHistoryFeed() = default;
    std::unique_ptr<PortHistoryArena> arena_;
    const char* const* texts_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    bool lastWasBig_ = false;
};
