/*
 * Turns lines of JSON text into host frames and back. Parsing checks the size, then the JSON, then
 * the id and kind, and last the fields of that kind; the first check that fails ends it with an
 * error text, plus the id if one was already read. The builders for calls, replies and errors fill
 * a frame and share one encoder, which ends each frame with a newline.
 */
#include "plugins/host_frame_codec.h"

#include <string>
#include <string_view>

#include "platform/record_text.h"

namespace {
HostFrameCodec::ParseResult failure(const QString& error, const ordered_json& id = nullptr) {
    HostFrameCodec::ParseResult result;
    result.error = error;
    result.id = id;
    return result;
}
}  // namespace

HostFrameCodec::ParseResult HostFrameCodec::parse(const QByteArray& rawLine) {
    QByteArray line = rawLine;
    if (line.endsWith('\r')) line.chop(1);
    // Measured after the carriage return is dropped and before parsing, so an overlong line costs
    // no JSON work.
    if (line.size() > maxLineBytes) return failure(QStringLiteral("line longer than the limit"));

    std::string why;
    std::optional<ordered_json> parsed = RecordText::parse(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())), frameLimits, &why);
    if (!parsed) return failure(QStringLiteral("not JSON (%1)").arg(QString::fromStdString(why)));
    ordered_json& json = *parsed;
    if (!json.is_object()) return failure(QStringLiteral("not a JSON object"));

    // Read before the kind is checked so that later failures can carry it. Only a JSON integer
    // counts: 7 is kept, while 7.0 or "7" leaves the id null.
    ordered_json id = nullptr;
    if (auto it = json.find("id"); it != json.end() && it->is_number_integer()) id = *it;

    auto t = json.find("t");
    if (t == json.end() || !t->is_string()) return failure(QStringLiteral("no \"t\" text"), id);
    // Only an error frame may answer no call, with a null id.
    const bool nullIdError =
        t->get_ref<const std::string&>() == "error" && json.contains("id") && json["id"].is_null();
    if (id.is_null() && !nullIdError) return failure(QStringLiteral("no integer \"id\""));

    HostFrame frame;
    frame.id = id;
    // Refers to the string inside the parsed object, which must outlive it; the moves below take
    // only "args" and "result" out, so it stays valid.
    const std::string& kind = t->get_ref<const std::string&>();
    if (kind == "call") {
        frame.kind = HostFrame::Kind::call;
        auto method = json.find("method");
        if (method == json.end() || !method->is_string())
            return failure(QStringLiteral("call without a \"method\" text"), id);
        frame.method = QString::fromStdString(method->get<std::string>());
        auto args = json.find("args");
        if (args != json.end()) {
            if (!args->is_object())
                return failure(QStringLiteral("call whose \"args\" is not an object"), id);
            frame.args = std::move(*args);
        }
    } else if (kind == "reply") {
        frame.kind = HostFrame::Kind::reply;
        if (auto result = json.find("result"); result != json.end()) frame.result = std::move(*result);
    } else if (kind == "error") {
        frame.kind = HostFrame::Kind::error;
        // A missing or non-text code or message is skipped, not refused, and the frame keeps its
        // default for it.
        if (auto code = json.find("code"); code != json.end() && code->is_string())
            frame.code = QString::fromStdString(code->get<std::string>());
        if (auto message = json.find("message"); message != json.end() && message->is_string())
            frame.message = QString::fromStdString(message->get<std::string>());
    } else {
        return failure(QStringLiteral("unknown frame kind \"%1\"").arg(QString::fromStdString(kind)), id);
    }
    ParseResult result;
    result.frame = std::move(frame);
    result.id = id;
    return result;
}

QByteArray HostFrameCodec::encode(const HostFrame& frame) {
    ordered_json json = ordered_json::object();
    switch (frame.kind) {
        case HostFrame::Kind::call:
            json["t"] = "call";
            json["id"] = frame.id;
            json["method"] = frame.method;
            // Anything but an object goes out as {}, since parse refuses a call whose args are of
            // another type.
            json["args"] = frame.args.is_object() ? frame.args : ordered_json::object();
            break;
        case HostFrame::Kind::reply:
            json["t"] = "reply";
            json["id"] = frame.id;
            json["result"] = frame.result;
            break;
        case HostFrame::Kind::error:
            json["t"] = "error";
            json["id"] = frame.id;
            json["code"] = frame.code;
            json["message"] = frame.message;
            break;
    }
    // Invalid UTF-8 in a text is replaced rather than thrown on: a frame always goes out.
    QByteArray bytes =
        QByteArray::fromStdString(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    // The dump is unindented and escapes line breaks inside texts, so this is the only newline
    // byte in the frame.
    bytes.append('\n');
    return bytes;
}

QByteArray HostFrameCodec::call(qint64 id, const QString& method, const ordered_json& args) {
    HostFrame frame;
    frame.kind = HostFrame::Kind::call;
    frame.id = id;
    frame.method = method;
    frame.args = args;
    return encode(frame);
}

// The id is JSON, so the one parse returned can be passed straight back. It should be an integer
// here: parse refuses a reply with a null id.
QByteArray HostFrameCodec::reply(const ordered_json& id, const ordered_json& result) {
    HostFrame frame;
    frame.kind = HostFrame::Kind::reply;
    frame.id = id;
    frame.result = result;
    return encode(frame);
}

// Unlike a reply, this may carry a null id, for a line whose own id could not be read.
QByteArray HostFrameCodec::error(const ordered_json& id, const QString& code, const QString& message) {
    HostFrame frame;
    frame.kind = HostFrame::Kind::error;
    frame.id = id;
    frame.code = code;
    frame.message = message;
    return encode(frame);
}
