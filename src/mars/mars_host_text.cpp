#include "mars/mars_host_text.h"

#include <QRegularExpression>
#include <QUrl>
#include <optional>
#include <string>

#include "platform/record_text.h"
#include "plugins/host_frame_codec.h"

namespace {

// Read as the network library reads it: after an optional scheme, the credentials run up to the
// last '@', and the user ends at their first ':'.
struct Parts {
    QString scheme;
    QString user;
    std::optional<QString> password;  // as written, percent-encoded
    QString address;
    bool hasCredentials = false;
};

Parts split(const QString& host) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    Parts parts;
    QString rest = host;
    if (const auto m = scheme.match(rest); m.hasMatch()) {
        parts.scheme = m.captured();
        rest = rest.mid(m.capturedLength());
    }
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        parts.address = rest;
        return parts;
    }
    parts.hasCredentials = true;
    const QString credentials = rest.left(at);
    parts.address = rest.mid(at + 1);
    const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        parts.user = credentials;
    } else {
        parts.user = credentials.left(colon);
        parts.password = credentials.mid(colon + 1);
    }
    return parts;
}

QString joined(const Parts& parts) {
    if (!parts.hasCredentials) return parts.scheme + parts.address;
    QString credentials = parts.user;
    if (parts.password) credentials += QLatin1Char(':') + *parts.password;
    return parts.scheme + credentials + QLatin1Char('@') + parts.address;
}

std::optional<ordered_json> parseText(const QString& text) {
    return RecordText::parse(text.toStdString(), HostFrameCodec::frameLimits, nullptr);
}

// One JSON string's contents as written between its quotes, with the address in it redacted.
QString redactedStringContents(const QString& written) {
    if (!written.contains(QLatin1Char('\\'))) return MarsHostText::redacted(written);
    const auto decoded = parseText(QLatin1Char('"') + written + QLatin1Char('"'));
    if (!decoded || !decoded->is_string()) return MarsHostText::redacted(written);
    const QString plain = QString::fromStdString(decoded->get<std::string>());
    const QString hidden = MarsHostText::redacted(plain);
    if (hidden == plain) return written;
    const QString encoded = QString::fromStdString(ordered_json(hidden.toStdString()).dump());
    return encoded.mid(1, encoded.size() - 2);
}

// Whether the message, read as the board reads it, shows a password in its "marsHost".
bool showsPassword(const std::optional<ordered_json>& json) {
    if (!json || !json->is_object()) return false;
    const auto host = json->find("marsHost");
    if (host == json->end() || !host->is_string()) return false;
    const auto password = split(QString::fromStdString(host->get<std::string>())).password;
    return password && !password->isEmpty() && *password != MarsHostText::kHidden;
}

}  // namespace

QString MarsHostText::redacted(const QString& marsHost) {
    Parts parts = split(marsHost);
    if (!parts.password || parts.password->isEmpty()) return marsHost;
    parts.password = kHidden;
    return joined(parts);
}

QString MarsHostText::redactedMessage(const QString& message) {
    const bool escaped = message.contains(QLatin1String("\\u"));
    if (!escaped && !message.contains(QLatin1String("marsHost"))) return message;
    static const QRegularExpression value(QStringLiteral(R"re("marsHost"\s*:\s*"((?:[^"\\]|\\.)*)")re"));
    QString out;
    qsizetype from = 0;
    for (auto it = value.globalMatch(message); it.hasNext();) {
        const auto m = it.next();
        out += message.mid(from, m.capturedStart(1) - from);
        out += redactedStringContents(m.captured(1));
        from = m.capturedEnd(1);
    }
    out += message.mid(from);
    // A key written with escapes escapes the scan: then the message is written anew from what the
    // board reads.
    if (escaped) {
        if (auto json = parseText(out); showsPassword(json)) {
            auto host = json->find("marsHost");
            *host = redacted(QString::fromStdString(host->get<std::string>())).toStdString();
            return QString::fromStdString(json->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
        }
    }
    return out;
}

QString MarsHostText::password(const QString& marsHost) {
    const auto written = split(marsHost).password;
    return written ? QUrl::fromPercentEncoding(written->toUtf8()) : QString();
}

QString MarsHostText::withoutPassword(const QString& marsHost) {
    Parts parts = split(marsHost);
    parts.password.reset();
    return joined(parts);
}

QString MarsHostText::withPassword(const QString& marsHost, const QString& password) {
    if (password.isEmpty()) return marsHost;
    Parts parts = split(marsHost);
    parts.hasCredentials = true;
    parts.password = QString::fromLatin1(QUrl::toPercentEncoding(password));
    return joined(parts);
}
