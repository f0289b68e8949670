#include "mars/mars_history_feed.h"

#include <cstring>

#include "mars/mars_port_reader.h"
#include "platform/port_registry.h"
#include "platform/record_text.h"
#include "platform/wb_log.h"
#include "quor_api.h"

std::optional<int64_t> MarsHistoryFeed::fetchTypeOf(const PortMessage& message) {
    const auto* bytes = std::get_if<PortBytes>(&message);
    return bytes ? fetchTypeOf(*bytes) : std::nullopt;
}

std::optional<int64_t> MarsHistoryFeed::fetchTypeOf(const PortBytes& bytes) {
    if (bytes.data.size() < sizeof(MessageContentPair)) return std::nullopt;
    MessageContentPair record;
    std::memcpy(&record, bytes.data.data(), sizeof record);
    return record.fetchType;
}

std::unique_ptr<MarsHistoryFeed> MarsHistoryFeed::read(PortBytes& bytes) {
    const auto record = MarsPortReader::readRecord(bytes.data);
    if (!record) return nullptr;
    std::unique_ptr<MarsHistoryFeed> feed(new MarsHistoryFeed);
    feed->fetchType = record->fetchType;
    if (bytes.arena) {
        feed->arena_ = std::move(bytes.arena);
    } else {
        feed->arena_ = std::make_unique<PortHistoryArena>(record->syncContents, record->syncCount,
                                                          record->updateContent, RecordText::kMaxBytes);
    }
    feed->texts_ = feed->arena_->pointers();
    feed->count_ = record->syncContents ? std::size_t(record->syncCount) : 0;
    if (feed->count_ > feed->arena_->count()) feed->count_ = feed->arena_->count();
    const char* update = feed->arena_->update();
    const std::string text = update ? update : "";
    // The texts themselves can be megabytes; their count and the status tell what arrived.
    WbLog::log(QStringLiteral("History received: fetchType %1, %2 sync content(s), update content: %3")
                   .arg(record->fetchType)
                   .arg(record->syncCount)
                   .arg(QString::fromStdString(MarsPortReader::quotedForLog(text))));
    if (feed->arena_->updateRefused()) {
        MarsPortReader::logRefusedUpdate(*feed->arena_);
    } else if (!text.empty()) {
        feed->status = MarsPortReader::historyStatus(feed->arena_.get(), text);
        feed->hasStatus = true;
    }
    return feed;
}

std::optional<ordered_json> MarsHistoryFeed::next() {
    while (next_ < count_) {
        const std::size_t i = next_++;
        const char* text = texts_[i];
        std::optional<ordered_json> envelope;
        if (!text) {
            MarsPortReader::logMissingEnvelope(arena_.get(), i);
        } else {
            lastWasBig_ = arena_ && arena_->wasRead(i);
            envelope = MarsPortReader::readEnvelope(arena_.get(), i, text);
        }
        // Parsed: the copy of the text is no longer needed.
        arena_->releaseBefore(next_);
        if (envelope) return envelope;
    }
    return std::nullopt;
}
