#pragma once

#include <QString>

// The session server's address ("marsHost": "[scheme://][user[:password]@]host[:port]") as it may
// be logged or shown: the password becomes "***", everything else stays as it was written. The
// host tool also keeps the password apart from the address with these.
class MarsHostText {
public:
    static inline const QString kHidden = QStringLiteral("***");

    // "redis://board:secret@host:6379" gives "redis://board:***@host:6379"; an address without a
    // password is returned as it is.
    [[nodiscard]] static QString redacted(const QString& marsHost);
    // A host command's message text with the password of every "marsHost" in it hidden; the rest
    // of the text as it stands.
    [[nodiscard]] static QString redactedMessage(const QString& message);

    // The password (percent-decoded, as the network library reads it), or "".
    [[nodiscard]] static QString password(const QString& marsHost);
    // The address without its password: "redis://board@host:6379".
    [[nodiscard]] static QString withoutPassword(const QString& marsHost);
    // The address with `password` (percent-encoded) in place of any it had; unchanged when empty.
    [[nodiscard]] static QString withPassword(const QString& marsHost, const QString& password);
};
