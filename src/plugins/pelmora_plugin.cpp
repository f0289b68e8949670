/*
 * Turns calls from the host into commands for the screen, and the board's events into calls to the
 * host. An incoming call has its args checked in callbackHandler and then takes one of two ways:
 * to answeringCallback, which answers for itself, or to callback after an ok has already been
 * sent. Outgoing events all pass through send, which wraps their value.
 */
#include "plugins/pelmora_plugin.h"

#include <exception>
#include <memory>
#include <utility>

#include "platform/wb_log.h"

PelmoraPlugin::PelmoraPlugin(std::shared_ptr<HostChannel> channel) : channel_(std::move(channel)) {
    channel_->setCallHandler([this](const HostCall& call, const HostChannel::Responder& respond) {
        callbackHandler(call, respond);
    });
}

// The channel is shared and may outlive this object, while its handler captures this, so the
// handler has to go first.
PelmoraPlugin::~PelmoraPlugin() { channel_->setCallHandler(nullptr); }

void PelmoraPlugin::callbackHandler(const HostCall& call, const HostChannel::Responder& respond) {
    const ordered_json& args = call.args;
    auto type = args.is_object() ? args.find("type") : args.end();
    // find is used only on an object; other args take the end iterator as a filler and are turned
    // away by the first test here.
    if (!args.is_object() || type == args.end() || !type->is_string()) {
        WbLog::log(QStringLiteral("---f host call without a \"type\" text dropped: ") + call.method);
        respond(HostReply::error(QStringLiteral("badArgs"), QStringLiteral("args need a \"type\" text")));
        return;
    }
    const QString typeText = QString::fromStdString(type->get<std::string>());
    QString message;
    // A missing "message" and a null one both leave the text empty.
    if (auto it = args.find("message"); it != args.end() && !it->is_null()) {
        if (!it->is_string()) {
            WbLog::log(QStringLiteral("---f host call whose \"message\" is not text dropped: ") +
                       call.method);
            respond(HostReply::error(QStringLiteral("badArgs"), QStringLiteral("\"message\" must be text")));
            return;
        }
        const std::string& text = it->get_ref<const std::string&>();
        // Counted in UTF-8 bytes before the conversion to QString: 65536 bytes pass, 65537 do not.
        // The refused command is still answered with ok, so only the log tells of it.
        if (text.size() > kMaxMessageBytes && !answersWhenDone(typeText)) {
            WbLog::log(QStringLiteral("---f host message refused: longer than %1 bytes, %2 ignored")
                           .arg(kMaxMessageBytes)
                           .arg(typeText));
            respond(HostReply::ok());
            return;
        }
        message = QString::fromStdString(text);
    }
    if (answersWhenDone(typeText) && answeringCallback) {
        // The callback may answer and then throw, or keep the responder for later. The shared flag
        // lets the first answer through and swallows the rest, including the error sent from a
        // catch block below.
        auto answered = std::make_shared<bool>(false);
        const HostChannel::Responder once = [answered, respond](const HostReply& reply) {
            if (std::exchange(*answered, true)) return;
            respond(reply);
        };
        try {
            answeringCallback(typeText, message, once);
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("An error occurred: ") + QString::fromUtf8(e.what()));
            once(HostReply::error(QStringLiteral("snapshotFailed"), QString::fromUtf8(e.what())));
        } catch (...) {
            WbLog::log(QStringLiteral("An error occurred: unknown error in a host command"));
            once(HostReply::error(QStringLiteral("snapshotFailed"), QStringLiteral("unknown error")));
        }
        return;
    }
    // Sent before the command runs, so neither its duration nor an exception from it changes what
    // the host hears.
    respond(HostReply::ok());

    if (!callback) {
        WbLog::log(QStringLiteral("---f host command before the board is ready: ") +
                   QString::fromStdString(type->get<std::string>()));
        return;
    }
    // The host's input must never take the window down.
    try {
        callback(QString::fromStdString(type->get<std::string>()), message);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("An error occurred: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        WbLog::log(QStringLiteral("An error occurred: unknown error in a host command"));
    }
}

void PelmoraPlugin::send(const QString& method, const ordered_json& message) {
    // A value of true travels as {"message":true}. The result of invokeMethod is not passed on:
    // without a host the callback is dropped and the caller is not told.
    ordered_json args = ordered_json::object();
    args["message"] = message;
    channel_->invokeMethod(method, args);
}

void PelmoraPlugin::undoEnableCompleteCallback(bool enabled) {
    send(QStringLiteral("undoEnableCompleteCallback"), enabled);
}

void PelmoraPlugin::redoEnableCompleteCallback(bool enabled) {
    send(QStringLiteral("redoEnableCompleteCallback"), enabled);
}

void PelmoraPlugin::clearEnableCompleteCallback(bool enabled) {
    send(QStringLiteral("clearEnableCompleteCallback"), enabled);
}

void PelmoraPlugin::bgColorChangeCallback(bool isDarkMode) {
    send(QStringLiteral("bgColorChangeCallback"), isDarkMode);
}

void PelmoraPlugin::snapShotSaveSucCallback(const QString& filePath) {
    send(QStringLiteral("snapShotSaveSucCallback"), filePath);
}

void PelmoraPlugin::shutdownCompleteCallback() {
    send(QStringLiteral("shutdownCompleteCallback"), "shut down code: 99");
}

void PelmoraPlugin::dealDataSucCallback() { send(QStringLiteral("dealDataSucCallback"), true); }

void PelmoraPlugin::laserActiveCallback(bool active) { send(QStringLiteral("laserActiveCallback"), active); }

void PelmoraPlugin::textInputCallback() { send(QStringLiteral("textInputCallback"), true); }
