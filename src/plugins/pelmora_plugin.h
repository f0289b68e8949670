#pragma once

#include <QString>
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

    // Answers the call at once (an error when its args carry no "type" text or a "message" that
    // is not text), then runs the command callback with "type" and "message" ("" when absent).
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
