#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

#include "plugins/host_channel.h"

// The board's end of the host channel: hands each host command to the screen's command callback
// and sends the board's callbacks to the host.
class PelmoraPlugin {
public:
    // (type, message): the command's name and its message text.
    using CommandCallback = std::function<void(const QString& type, const QString& message)>;

    // Installs callbackHandler as the channel's handler of every incoming call.
    explicit PelmoraPlugin(std::shared_ptr<HostChannel> channel);
    ~PelmoraPlugin();
    PelmoraPlugin(const PelmoraPlugin&) = delete;
    PelmoraPlugin& operator=(const PelmoraPlugin&) = delete;

    // None until the screen installs its command handling.
    CommandCallback callback;
    // The commands whose answer says how they ended (answersWhenDone) go here instead, with the
    // means to answer; the handler answers exactly once, when the command has run, even if it was
    // held back meanwhile. Without it they are answered at once and go to `callback`.
    using AnsweringCallback = std::function<void(const QString& type, const QString& message,
                                                 const HostChannel::Responder& answer)>;
    AnsweringCallback answeringCallback;

    // The longest message of a command other than a snapshot (whose message carries a picture):
    // the longest any command needs is a join's, a few hundred bytes.
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    // A snapshot's host needs to hear when no file was written; every other command is answered
    // as soon as it is taken.
    [[nodiscard]] static bool answersWhenDone(const QString& type) { return type == QLatin1String("SnapShot"); }

    // Answers the call at once (an error when its args carry no "type" text or a "message" that
    // is not text), then runs the command callback with "type" and "message" ("" when absent);
    // a command that answers when done is handed to answeringCallback unanswered. A message longer
    // than kMaxMessageBytes (but a snapshot's) is logged and its command not run.
    void callbackHandler(const HostCall& call, const HostChannel::Responder& respond);

    void undoEnableCompleteCallback(bool enabled);
    void redoEnableCompleteCallback(bool enabled);
    void clearEnableCompleteCallback(bool enabled);
    void bgColorChangeCallback(bool isDarkMode);
    void snapShotSaveSucCallback(const QString& filePath);
    void shutdownCompleteCallback();
    void dealDataSucCallback();
    void laserActiveCallback(bool active);
    void textInputCallback();

    [[nodiscard]] HostChannel& channel() const { return *channel_; }

private:
    void send(const QString& method, const ordered_json& message);

    std::shared_ptr<HostChannel> channel_;
};
