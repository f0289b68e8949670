#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// This board as a member of the session: who it is (its number, its role, its library's version
// and the id of this connection) and the names it uses on the servers.
//
// Keys (the session id is a hash tag, so a cluster keeps a session on one slot):
//   wb:{S}:log      stream of actions, statuses, canvas sizes and screen changes
//                   (from, seq, kind, json); never trimmed
//   wb:{S}:seqs     hash: each sender's last sequence number in the log (the append script's guard)
//   wb:{S}:status   the latest status record
//   wb:{S}:members  connected clients: role, version, number
//   wb:{S}:owner    the client id of the owner's current connection (only its close counts)
//   wb:{S}:epoch    written once when the session starts; a server without it lost the session
//   wb:{S}:seeded   "<epoch> <last id>" once a board re-seeded a server that lost the session
//   wb:{S}:seedlock who re-seeds (SET NX), while it does
//   wb:{S}:ack:<client> the last record a client asked a replica to confirm (see ReplicaAcker)
//   wb:{S}:notice   pub/sub (sharded on a cluster) for what is not stored: laser samples, status
//                   requests, the owner's close
class SessionMember {
public:
    static constexpr int kKeySeconds = 86400;  // a closed session's keys, and an ack key, live a day

    // A new connection's id; the version comes from TAVRIN_MARS_VERSION where it is set.
    SessionMember();
    void set(std::string number, int32_t role, std::string sessionId);

    [[nodiscard]] std::string key(std::string_view suffix) const;
    // Client names may not hold spaces; kept readable for CLIENT LIST.
    [[nodiscard]] std::string linkName(const char* role) const;
    [[nodiscard]] const std::string& client() const { return clientId_; }
    [[nodiscard]] const std::string& number() const { return number_; }
    [[nodiscard]] bool owner() const { return role_ == 0; }
    [[nodiscard]] int32_t role() const { return role_; }
    [[nodiscard]] int version() const { return version_; }

    static std::string randomId();

private:
    std::string number_, sessionId_;
    int32_t role_ = 1;
    int version_ = 1;
    std::string clientId_;
};
