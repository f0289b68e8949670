#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_qstring.h"
#include "platform/port_record.h"

// The copies of the texts a history delivery points to, made while the library posts it (the
// library may free its own as soon as the post returns). The texts are packed into blocks of about
// a megabyte that are mapped from the system on their own, so a reader that is done with the texts
// of a block hands its memory straight back: a long history is never held twice while it is
// applied, whichever thread copied it.
class PortHistoryArena {
public:
    // Copies `count` texts (a null entry stays null) and the update text (null for none). A text
    // longer than `maxTextBytes` is refused: not copied (not even measured beyond the limit), its
    // entry null.
    PortHistoryArena(const char* const* texts, int64_t count, const char* update, std::size_t maxTextBytes);
    ~PortHistoryArena();
    PortHistoryArena(const PortHistoryArena&) = delete;
    PortHistoryArena& operator=(const PortHistoryArena&) = delete;

    // One pointer per entry, null where the library gave null; valid until the entry is released.
    [[nodiscard]] const char* const* pointers() const { return pointers_.data(); }
    [[nodiscard]] std::size_t count() const { return pointers_.size(); }
    [[nodiscard]] const char* update() const { return hasUpdate_ ? update_.c_str() : nullptr; }
    // Whether the entry, or the update text, was refused for its length.
    [[nodiscard]] bool refused(std::size_t entry) const;
    [[nodiscard]] bool updateRefused() const { return updateRefused_; }
    [[nodiscard]] std::size_t maxTextBytes() const { return maxTextBytes_; }
    // Reads the update text (a history's status, which may be megabytes) as a record with the
    // record limits, on the thread that made the copies, so the board's own thread only takes it.
    void readUpdate();
    [[nodiscard]] bool updateRead() const { return updateRead_; }
    // The record readUpdate made, taken once; none when the text was refused (why as
    // RecordText::parse says).
    [[nodiscard]] std::optional<ordered_json> takeUpdateRecord() { return std::exchange(updateRecord_, std::nullopt); }
    [[nodiscard]] const std::string& updateWhy() const { return updateWhy_; }
    // Reads every copied text of at least `minBytes` as a record with the record limits, there
    // too; its copy stays, for the log line of one that does not decode.
    void readTexts(std::size_t minBytes);
    // What readTexts made of the entry's text, taken once; none when it did not read it.
    [[nodiscard]] std::optional<PortRecord> takeRead(std::size_t entry);
    // Whether readTexts read the entry's text (a big one).
    [[nodiscard]] bool wasRead(std::size_t entry) const;
    // What the copies take (texts, pointers, update, and the records read of them).
    [[nodiscard]] std::size_t bytes() const { return bytes_; }

    // The entries before `end` are read and no longer needed; blocks that hold only such entries
    // are given back. Entries are released in order.
    void releaseBefore(std::size_t end);

    // Texts are packed into blocks of this size; a longer text gets a block of its own.
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

private:
    struct Block {
        char* data = nullptr;
        std::size_t size = 0;
        // The entries after the last one of this block.
        std::size_t endEntry = 0;
    };
    static char* mapBlock(std::size_t size);
    static void unmapBlock(char* data, std::size_t size);

    std::vector<Block> blocks_;
    std::size_t firstLiveBlock_ = 0;
    std::vector<const char*> pointers_;
    std::string update_;
    bool hasUpdate_ = false;
    bool updateRefused_ = false;
    bool updateRead_ = false;
    std::optional<ordered_json> updateRecord_;
    std::string updateWhy_;
    // By entry, in order; taken ones stay empty.
    std::vector<std::pair<std::size_t, std::optional<PortRecord>>> reads_;
    // In order.
    std::vector<std::size_t> refused_;
    std::size_t maxTextBytes_;
    std::size_t bytes_ = 0;
};
