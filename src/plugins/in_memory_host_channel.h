#pragma once

#include <QString>
#include <vector>

#include "plugins/host_channel.h"

// A host channel without a transport, for tests: they deliver commands as the host would and
// read the callbacks the board sent.
class InMemoryHostChannel : public HostChannel {
public:
    struct SentCall {
        QString method;
        ordered_json args;
    };

    void setCallHandler(CallHandler handler) override;
    bool invokeMethod(const QString& method, const ordered_json& args) override;
    [[nodiscard]] bool hasHost() const override { return hostConnected; }

    // Delivers one host call; returns the board's answer.
    HostReply deliver(const HostCall& call);
    // Delivers a command as {"type": type, "message": message}.
    HostReply deliverCommand(const QString& type, const QString& message = QString());

    // Callbacks sent while a host was connected, oldest first.
    std::vector<SentCall> sent;
    // Answers given after deliver returned (its result was then "pending"), oldest first.
    std::vector<HostReply> lateReplies;
    // Callbacks sent while no host was connected are dropped, as the real channel drops them.
    bool hostConnected = true;

    // The "message" values of the sent calls of that method, oldest first.
    [[nodiscard]] std::vector<ordered_json> messagesOf(const QString& method) const;

private:
    CallHandler handler_;
};
