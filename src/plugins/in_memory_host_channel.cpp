/*
 * Plays both ends of the channel in memory: outgoing calls pile up in sent, and incoming ones go
 * to the handler on the caller's own stack. deliverCommand builds the args and goes through
 * deliver, while messagesOf reads back what invokeMethod recorded.
 */
#include "plugins/in_memory_host_channel.h"

#include <memory>
#include <optional>

#include "platform/wb_log.h"

void InMemoryHostChannel::setCallHandler(CallHandler handler) { handler_ = std::move(handler); }

bool InMemoryHostChannel::invokeMethod(const QString& method, const ordered_json& args) {
    if (!hostConnected) {
        WbLog::log(QStringLiteral("---f no host, callback dropped: ") + method);
        return false;
    }
    sent.push_back({method, args});
    return true;
}

HostReply InMemoryHostChannel::deliver(const HostCall& call) {
    if (!handler_) return HostReply::error(QStringLiteral("noHandler"), QStringLiteral("no handler"));
    // An answer that comes after the call (a command held back meanwhile) lands in lateReplies.
    auto reply = std::make_shared<std::optional<HostReply>>();
    // Shared with the responder, which may be kept and called after deliver has returned. While
    // this is true, a second answer replaces the first.
    auto open = std::make_shared<bool>(true);
    handler_(call, [this, reply, open](const HostReply& r) {
        if (*open)
            *reply = r;
        else
            lateReplies.push_back(r);
    });
    *open = false;
    return reply->value_or(HostReply::error(QStringLiteral("pending"), QStringLiteral("not answered yet")));
}

HostReply InMemoryHostChannel::deliverCommand(const QString& type, const QString& message) {
    ordered_json args = ordered_json::object();
    args["type"] = type;
    args["message"] = message;
    return deliver({QStringLiteral("hostCommand"), args});
}

std::vector<ordered_json> InMemoryHostChannel::messagesOf(const QString& method) const {
    std::vector<ordered_json> out;
    // A call without "message" yields null, so the result keeps one entry per matching call.
    for (const SentCall& call : sent)
        if (call.method == method) out.push_back(call.args.value("message", ordered_json()));
    return out;
}
