/*
 * Takes calls from the library's C function table, copies what their pointers refer to and queues
 * it on the port with the given id. A post looks the queue up under the registry's mutex, then
 * copies, measures and, for events and bytes, runs the reader with that mutex free, so a slow text
 * on one port does not hold up the others. The queue decides whether the message fits; 1 means
 * queued, 0 refused.
 */
#include "platform/port_registry.h"

#include <cstring>
#include <exception>

#include "platform/record_text.h"
#include "platform/wb_log.h"

static_assert(sizeof(MessageContentPair) == 32, "the history record is 32 bytes");
static_assert(QUOR_MAX_RECORD_BYTES == RecordText::kMaxBytes, "the library hands over what the reader takes");

namespace {

// An exception must not unwind into the library's C code, so the posting wrappers turn one, such
// as a failed allocation, into a plain 0.
int32_t cPostEvent(int32_t port, const char* kind, const char* json, int32_t flag) {
    try {
        return PortRegistry::instance().postEvent(port, kind, json, flag);
    } catch (...) {
        return 0;
    }
}

int32_t cPostStatus(int32_t port, int64_t code) {
    try {
        return PortRegistry::instance().postStatus(port, code);
    } catch (...) {
        return 0;
    }
}

int32_t cPostBytes(int32_t port, const uint8_t* data, int64_t length) {
    try {
        return PortRegistry::instance().postBytes(port, data, length);
    } catch (...) {
        return 0;
    }
}

void cLog(const char* line) {
    try {
        if (line) WbLog::log(line);
    } catch (...) {
    }
}

const QuorApi kApi{sizeof(QuorApi), QUOR_API_VERSION, cPostEvent, cPostStatus, cPostBytes, cLog};

}  // namespace

PortRegistry& PortRegistry::instance() {
    // Never destroyed: library threads may still post while the process exits.
    static PortRegistry* registry = new PortRegistry;
    return *registry;
}

const QuorApi* PortRegistry::api() { return &kApi; }

int32_t PortRegistry::open(QObject* receiver, PortQueue::Handler handler, PortQueue::Limits limits,
                           PortQueue::Reader reader) {
    std::lock_guard lock(mutex_);
    const int32_t id = nextId_++;
    auto queue = std::make_shared<PortQueue>(id, receiver, std::move(handler), limits, std::move(reader));
    // Needs the shared_ptr made above: inside the constructor weak_from_this() would be empty, and
    // the receiver's destruction would not close the queue.
    queue->connectReceiver();
    ports_[id] = queue;
    return id;
}

// An unknown or already closed id is ignored. The local shared_ptr keeps the queue alive after the
// erase, so it is closed with the registry's mutex free.
void PortRegistry::close(int32_t id) {
    std::shared_ptr<PortQueue> queue;
    {
        std::lock_guard lock(mutex_);
        auto it = ports_.find(id);
        if (it == ports_.end()) return;
        queue = it->second;
        ports_.erase(it);
    }
    queue->close();
}

// Hands out shared ownership, so a queue closed during a post stays valid and its push returns
// false.
std::shared_ptr<PortQueue> PortRegistry::find(int32_t id) const {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(id);
    return it == ports_.end() ? nullptr : it->second;
}

int32_t PortRegistry::postEvent(int32_t port, const char* kind, const char* json, int32_t flag) {
    if (!kind) return 0;
    auto queue = find(port);
    if (!queue) return 0;
    // Refused before it is copied, measured no further than one byte past the limit.
    if (json && strnlen(json, RecordText::kMaxBytes + 1) > RecordText::kMaxBytes) {
        WbLog::log(QStringLiteral("Refused event %1: more than %2 bytes")
                       .arg(QString::fromUtf8(kind, qsizetype(strnlen(kind, 64))))
                       .arg(RecordText::kMaxBytes));
        return 0;
    }
    PortMessage event = PortEvent{kind, json ? json : "", flag != 0};
    // Counted before the reader runs, which reports its own addition: a kind of 5 bytes with a
    // json of 100 counts 105 plus that.
    std::size_t bytes = std::get<PortEvent>(event).kind.size() + std::get<PortEvent>(event).json.size();
    // Whole before it is queued: the receiver never sees a message half read.
    bytes += queue->read(event);
    return queue->push(std::move(event), bytes) ? 1 : 0;
}

int32_t PortRegistry::postStatus(int32_t port, int64_t code) {
    auto queue = find(port);
    if (!queue) return 0;
    return queue->push(PortStatus{code}, sizeof(PortStatus)) ? 1 : 0;
}

// Data shorter than 32 bytes is queued as plain bytes; from 32 up the first 32 are taken as a
// history record. Of 40 bytes, those 32 are rewritten and the last 8 stay as posted.
int32_t PortRegistry::postBytes(int32_t port, const uint8_t* data, int64_t length) {
    if (!data || length < 0) return 0;
    auto queue = find(port);
    if (!queue) return 0;
    PortBytes bytes;
    bytes.data.assign(data, data + length);
    std::size_t total = bytes.data.size();
    if (length >= int64_t(sizeof(MessageContentPair))) {
        MessageContentPair record;
        std::memcpy(&record, data, sizeof record);
        if (record.syncCount < 0 || record.syncCount > kMaxSyncCount) {
            WbLog::log(QStringLiteral("Refused history record with count %1").arg(record.syncCount));
            return 0;
        }
        // The library may free its texts as soon as we return: copy them and point the record here.
        auto arena =
            std::make_unique<PortHistoryArena>(record.syncContents, record.syncCount, record.updateContent,
                                               RecordText::kMaxBytes);
        arena->readUpdate();
        total += arena->bytes();
        if (record.syncContents) record.syncContents = arena->pointers();
        record.updateContent = arena->update();
        std::memcpy(bytes.data.data(), &record, sizeof record);
        // The arena travels with the bytes, because the record now points into it.
        bytes.arena = std::move(arena);
    }
    PortMessage message = std::move(bytes);
    total += queue->read(message);
    return queue->push(std::move(message), total) ? 1 : 0;
}
