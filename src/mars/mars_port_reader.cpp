#include "mars/mars_port_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/port_registry.h"
#include "platform/record_text.h"
#include "platform/wb_log.h"
#include "quor_api.h"

namespace {

// What RecordText::parse made of a text (`why` when it made nothing), as an object.
ordered_json objectOrThrow(std::optional<ordered_json> value, const std::string& why) {
    if (!value) throw std::runtime_error("record " + why);
    if (!value->is_object()) throw std::runtime_error("not a JSON object");
    return std::move(*value);
}

// What RecordText::parse made of a text as an object, or an empty one with why logged.
ordered_json objectOf(std::optional<ordered_json> value, const std::string& why) {
    try {
        return objectOrThrow(std::move(value), why);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("Error parsing update content: ") + QString::fromUtf8(e.what()));
        return ordered_json::object();
    }
}

// The same for a history's envelope `text`: none with why logged.
std::optional<ordered_json> envelopeOf(const char* text, std::optional<ordered_json> value, const std::string& why) {
    try {
        return objectOrThrow(std::move(value), why);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("Error parsing sync content \"%1\": %2")
                       .arg(QString::fromUtf8(text), QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

constexpr const char* kStatusKind = "updateWbStatus";

// A record's text as its log line quotes it: whole up to a few kilobytes, else its start (cut
// between characters) and its length. A peer's multi-megabyte record would otherwise cost the log
// more than its reading.
constexpr std::size_t kLoggedBytes = 4096;

void appendQuoted(std::string& line, const std::string& text) {
    if (text.size() <= kLoggedBytes) {
        line.append(text);
        return;
    }
    std::size_t cut = kLoggedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    line.append(text, 0, cut).append("... (").append(std::to_string(text.size())).append(" bytes)");
}

}  // namespace

const char* MarsPortReader::typeName(const PortMessage& message) {
    if (std::holds_alternative<PortEvent>(message)) return "event";
    if (std::holds_alternative<PortStatus>(message)) return "status";
    return "bytes";
}

// Parsed with the record limits: a peer's text nested thousands deep would otherwise overflow the
// stack of the first reader that copies it.
ordered_json MarsPortReader::parseObject(const std::string& text) {
    std::string why;
    std::optional<ordered_json> value = RecordText::parse(text, RecordText::Limits{}, &why);
    return objectOf(std::move(value), why);
}

MarsNativeEvent MarsPortReader::readEvent(PortEvent event) {
    MarsNativeEvent out;
    out.kind = std::move(event.kind);
    // Taken, not copied: a record may be megabytes.
    out.text = std::move(event.json);
    out.flag = event.flag;
    // Built as one text and decoded once: a peer's burst logs a line per stroke.
    std::string line = "Callback received: ";
    line.reserve(line.size() + out.kind.size() + std::min(out.text.size(), kLoggedBytes) + 40);
    line.append(out.kind).append(", ");
    appendQuoted(line, out.text);
    line.append(out.flag ? ", true" : ", false");
    WbLog::log(line);
    if (out.text.empty()) return out;
    if (out.kind == kStatusKind) {
        auto status = event.read ? std::optional(objectOf(std::move(event.read->record), event.read->why))
                                 : parseStatus(out.text);
        out.refused = !status;
        if (status) out.object = std::move(*status);
    } else if (event.read) {
        out.object = objectOf(std::move(event.read->record), event.read->why);
    } else {
        out.object = parseObject(out.text);
    }
    return out;
}

std::size_t MarsPortReader::readWhereCopied(PortMessage& message) {
    if (auto* event = std::get_if<PortEvent>(&message)) {
        const std::size_t size = event->json.size();
        // A status past its own limit is refused unread, on the board's thread as ever.
        if (size < PortRecord::kReadWhereCopiedBytes || (event->kind == kStatusKind && size > kMaxStatusBytes))
            return 0;
        event->read = PortRecord::read(event->json);
        return event->read->bytes;
    }
    auto* bytes = std::get_if<PortBytes>(&message);
    if (!bytes || !bytes->arena) return 0;
    const std::size_t before = bytes->arena->bytes();
    bytes->arena->readTexts(PortRecord::kReadWhereCopiedBytes);
    return bytes->arena->bytes() - before;
}

std::optional<ordered_json> MarsPortReader::parseStatus(const std::string& text) {
    if (text.size() > kMaxStatusBytes) {
        WbLog::log(QStringLiteral("Error parsing update content: status refused: more than %1 bytes")
                       .arg(kMaxStatusBytes));
        return std::nullopt;
    }
    return parseObject(text);
}

std::string MarsPortReader::quotedForLog(const std::string& text) {
    std::string line;
    appendQuoted(line, text);
    return line;
}

std::optional<MessageContentPair> MarsPortReader::readRecord(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < sizeof(MessageContentPair)) {
        WbLog::log(QStringLiteral("Invalid message length: %1").arg(bytes.size()));
        return std::nullopt;
    }
    // A zero-filled copy of the first 32 bytes, so the record is aligned whatever the buffer is.
    MessageContentPair record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.data(), sizeof record);

    if (!record.syncContents && record.syncCount > 0) {
        WbLog::log(QStringLiteral("Invalid syncContents pointer with count %1").arg(record.syncCount));
        return std::nullopt;
    }
    if (record.syncCount < 0 || record.syncCount > PortRegistry::kMaxSyncCount) {
        WbLog::log(QStringLiteral("Invalid syncCount: %1").arg(record.syncCount));
        return std::nullopt;
    }
    return record;
}

std::optional<ordered_json> MarsPortReader::parseEnvelope(const char* text) {
    std::string why;
    std::optional<ordered_json> value = RecordText::parse(text, RecordText::Limits{}, &why);
    return envelopeOf(text, std::move(value), why);
}

std::optional<ordered_json> MarsPortReader::readEnvelope(PortHistoryArena* copies, std::size_t index,
                                                         const char* text) {
    std::optional<PortRecord> read = copies ? copies->takeRead(index) : std::nullopt;
    if (!read) return parseEnvelope(text);
    return envelopeOf(text, std::move(read->record), read->why);
}

void MarsPortReader::logMissingEnvelope(const PortHistoryArena* copies, std::size_t index) {
    if (copies && copies->refused(index)) {
        WbLog::log(QStringLiteral("Error parsing sync content at index %1: record refused: more than %2 bytes")
                       .arg(index)
                       .arg(copies->maxTextBytes()));
    } else {
        WbLog::log(QStringLiteral("Skipped empty sync content at index %1").arg(index));
    }
}

void MarsPortReader::logRefusedUpdate(const PortHistoryArena& copies) {
    WbLog::log(QStringLiteral("Error parsing update content: record refused: more than %1 bytes")
                   .arg(copies.maxTextBytes()));
}

ordered_json MarsPortReader::historyStatus(PortHistoryArena* copies, const std::string& text) {
    if (!copies || !copies->updateRead()) return parseObject(text);
    return objectOf(copies->takeUpdateRecord(), copies->updateWhy());
}

std::optional<MarsHistory> MarsPortReader::readHistory(const std::vector<uint8_t>& bytes,
                                                       PortHistoryArena* copies) {
    const std::optional<MessageContentPair> record = readRecord(bytes);
    if (!record) return std::nullopt;

    MarsHistory history;
    history.fetchType = record->fetchType;
    const std::string update = record->updateContent ? record->updateContent : "";
    // The texts themselves can be megabytes; their count and the status tell what arrived.
    WbLog::log(QStringLiteral("History received: fetchType %1, %2 sync content(s), update content: %3")
                   .arg(record->fetchType)
                   .arg(record->syncCount)
                   .arg(QString::fromStdString(quotedForLog(update))));
    if (copies && copies->updateRefused()) {
        logRefusedUpdate(*copies);
    } else if (!update.empty()) {
        history.status = historyStatus(copies, update);
    }

    history.envelopes.reserve(std::size_t(record->syncCount));
    for (int64_t i = 0; i < record->syncCount; ++i) {
        const char* text = record->syncContents[i];
        if (!text) {
            logMissingEnvelope(copies, std::size_t(i));
            continue;
        }
        if (auto envelope = readEnvelope(copies, std::size_t(i), text))
            history.envelopes.push_back(std::move(*envelope));
    }
    return history;
}
