#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/json_qstring.h"

// One call that arrived from the host: its method name (the host's own, not read by the board)
// and its argument object.
struct HostCall {
    QString method;
    ordered_json args;
};

// The board's answer to one host call: success, or an error code with a readable text.
struct HostReply {
    std::optional<QString> errorCode;
    QString errorMessage;

    [[nodiscard]] static HostReply ok() { return {}; }
    [[nodiscard]] static HostReply error(const QString& code, const QString& message) {
        return {code, message};
    }
};

// The board's end of the channel to its host application. The program uses a local socket; unit
// tests use an in-memory channel.
class HostChannel {
public:
    using Responder = std::function<void(const HostReply&)>;
    // Gets every incoming call with the means to answer it. It answers exactly once: before it
    // does the work, or (a command that says how it ended) when the work is done, which may be
    // after it returned; the responder may be kept until then.
    using CallHandler = std::function<void(const HostCall& call, const Responder& respond)>;

    virtual ~HostChannel() = default;

    virtual void setCallHandler(CallHandler handler) = 0;
    // Sends one call to the host; replies to it are not awaited. False (and logged) when no host
    // is connected: the host's callbacks are optional.
    virtual bool invokeMethod(const QString& method, const ordered_json& args) = 0;
    [[nodiscard]] virtual bool hasHost() const = 0;
};
