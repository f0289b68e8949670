/*
 * Copies the texts of a delivery into blocks and keeps one pointer per entry into them. The
 * constructor measures all the texts first, then fills the blocks in entry order, so each block
 * covers an unbroken run of entries. Reading texts into records is a separate step over the
 * copies, and blocks are given back from the front as entries are finished. The byte total only
 * adds up: releasing a block or taking a record does not lower it.
 */
#include "platform/port_history_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/record_text.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

char* PortHistoryArena::mapBlock(std::size_t size) {
#if defined(__unix__) || defined(__APPLE__)
    // Mapped, not taken from the heap: freed heap memory of the posting thread's arena would stay
    // resident, and the GUI thread, which builds the board, could not reuse it.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure by MAP_FAILED, not null; throwing here matches what new[] does in the
    // other branch.
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(p);
#else
    return new char[size];
#endif
}

void PortHistoryArena::unmapBlock(char* data, std::size_t size) {
#if defined(__unix__) || defined(__APPLE__)
    munmap(data, size);
#else
    (void)size;
    delete[] data;
#endif
}

PortHistoryArena::PortHistoryArena(const char* const* texts, int64_t count, const char* update,
                                   std::size_t maxTextBytes)
    : maxTextBytes_(maxTextBytes) {
    // A text is read no further than one byte past the limit.
    const auto tooLong = [&](const char* text, std::size_t& length) {
        // With a limit of 10 at most 11 bytes are looked at: a result of 11 is too long, 10 is
        // accepted. The test for SIZE_MAX keeps the + 1 from wrapping to zero.
        length = strnlen(text, maxTextBytes < SIZE_MAX ? maxTextBytes + 1 : maxTextBytes);
        return length > maxTextBytes;
    };
    const std::size_t n = texts && count > 0 ? std::size_t(count) : 0;
    pointers_.assign(n, nullptr);
    // Lengths count the terminating zero, so an empty text has 1, and 0 means nothing to copy: a
    // null or refused entry.
    std::vector<std::size_t> lengths(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!texts[i]) continue;
        std::size_t length = 0;
        if (tooLong(texts[i], length))
            refused_.push_back(i);
        else
            lengths[i] = length + 1;
    }
    try {
        std::size_t i = 0;
        while (i < n) {
            // As many whole texts as fit into one block, at least one.
            std::size_t size = lengths[i];
            // Lengths of 600000, 400000 and 100000 put the first two in one block (1000000 of
            // 1048576 bytes); the third would make 1100000 and starts the next.
            std::size_t end = i + 1;
            while (end < n && size + lengths[end] <= kBlockBytes) size += lengths[end++];
            Block block;
            block.size = size;
            // A run of only null or refused entries maps nothing, since mmap rejects a size of
            // zero, but its block still records where the run ends.
            block.data = size ? mapBlock(size) : nullptr;
            block.endEntry = end;
            blocks_.push_back(block);
            char* at = block.data;
            for (; i < end; ++i) {
                if (!lengths[i]) continue;
                std::memcpy(at, texts[i], lengths[i]);
                pointers_[i] = at;
                at += lengths[i];
            }
            bytes_ += block.size;
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the blocks recorded so far are
        // given back here.
        for (const Block& b : blocks_)
            if (b.data) unmapBlock(b.data, b.size);
        throw;
    }
    std::size_t updateLength = 0;
    if (update && tooLong(update, updateLength)) {
        updateRefused_ = true;
    } else if (update) {
        update_.assign(update, updateLength);
        hasUpdate_ = true;
        bytes_ += update_.size();
    }
    bytes_ += n * sizeof(char*);
}

void PortHistoryArena::readUpdate() {
    // An empty update text is not read, so updateRead() stays false for it as it does for none.
    if (!hasUpdate_ || update_.empty()) return;
    PortRecord read = PortRecord::read(update_);
    updateRecord_ = std::move(read.record);
    updateWhy_ = std::move(read.why);
    bytes_ += read.bytes;
    updateRead_ = true;
}

void PortHistoryArena::readTexts(std::size_t minBytes) {
    // Records are appended in rising entry order, which the binary search in readOf relies on, so
    // this must run only once. Entries already released are null and are passed over.
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        if (!pointers_[i]) continue;
        const std::string_view text(pointers_[i]);
        if (text.size() < minBytes) continue;
        PortRecord read = PortRecord::read(text);
        bytes_ += read.bytes;
        reads_.emplace_back(i, std::move(read));
    }
}

namespace {
// The entry's record in `reads` (sorted by entry), or none.
template <class Reads>
auto* readOf(Reads& reads, std::size_t entry) {
    const auto it = std::lower_bound(reads.begin(), reads.end(), entry,
                                     [](const auto& read, std::size_t e) { return read.first < e; });
    return it == reads.end() || it->first != entry ? nullptr : &it->second;
}
}  // namespace

std::optional<PortRecord> PortHistoryArena::takeRead(std::size_t entry) {
    auto* read = readOf(reads_, entry);
    // The pair stays with an empty record, so a second take gives none while wasRead() still says
    // true.
    return read ? std::exchange(*read, std::nullopt) : std::nullopt;
}

bool PortHistoryArena::wasRead(std::size_t entry) const { return readOf(reads_, entry) != nullptr; }

bool PortHistoryArena::refused(std::size_t entry) const {
    // The constructor adds refused entries in rising order, as a binary search needs.
    return std::binary_search(refused_.begin(), refused_.end(), entry);
}

PortHistoryArena::~PortHistoryArena() {
    for (std::size_t b = firstLiveBlock_; b < blocks_.size(); ++b)
        if (blocks_[b].data) unmapBlock(blocks_[b].data, blocks_[b].size);
}

void PortHistoryArena::releaseBefore(std::size_t end) {
    // A block goes only when its whole run is done: with blocks ending at 2 and 5, an `end` of 4
    // gives back the first, and entries 2 and 3 stay until `end` reaches 5.
    while (firstLiveBlock_ < blocks_.size() && blocks_[firstLiveBlock_].endEntry <= end) {
        Block& block = blocks_[firstLiveBlock_];
        // A block's first entry is where the block before it ended. Its pointers are cleared so
        // that none is left into memory given back.
        for (std::size_t i = firstLiveBlock_ ? blocks_[firstLiveBlock_ - 1].endEntry : 0; i < block.endEntry;
             ++i)
            pointers_[i] = nullptr;
        if (block.data) unmapBlock(block.data, block.size);
        block.data = nullptr;
        ++firstLiveBlock_;
    }
}
