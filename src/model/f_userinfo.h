#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "platform/json_qstring.h"

class FGestureDispatcher;

// Owner or participant (declaration indices 0 and 1).
enum class FRoleType : int { owner = 0, participant = 1 };

// The codes differ by interface: the command line and the native library use the declaration
// index (0, 1), user records 1 and 2, "JoinWhiteBoard" 0 for the owner and any other value for a
// participant.
namespace FRoleTypes {
// Declaration index; none for any other number.
[[nodiscard]] std::optional<FRoleType> fromIndex(long long index);
[[nodiscard]] constexpr int indexOf(FRoleType t) { return static_cast<int>(t); }
[[nodiscard]] constexpr int toRecordCode(FRoleType t) { return t == FRoleType::owner ? 1 : 2; }
// 1 is the owner, anything else a participant.
[[nodiscard]] constexpr FRoleType fromRecordCode(long long code) {
    return code == 1 ? FRoleType::owner : FRoleType::participant;
}
// 0 is the owner, anything else a participant.
[[nodiscard]] constexpr FRoleType fromJoinCode(long long code) {
    return code == 0 ? FRoleType::owner : FRoleType::participant;
}
// "FRoleType.owner" / "FRoleType.participant".
[[nodiscard]] QString toString(FRoleType t);
}  // namespace FRoleTypes

class FUserInfo;
using FUserInfoPtr = std::shared_ptr<FUserInfo>;

// A participant of the board.
class FUserInfo {
public:
    FUserInfo(QString veskNumber, FRoleType roleType, QString nickName, bool isRemoteMode = false,
              QString ownerVeskNumber = QString(), QString sessionId = QString());
    ~FUserInfo();
    FUserInfo(const FUserInfo&) = delete;
    FUserInfo& operator=(const FUserInfo&) = delete;

    [[nodiscard]] static FUserInfoPtr create(QString veskNumber, FRoleType roleType, QString nickName,
                                             bool isRemoteMode = false, QString ownerVeskNumber = QString(),
                                             QString sessionId = QString());

    bool isCacheMsg = false;
    bool isRemoteMode = false;
    QString veskNumber;
    FRoleType roleType;
    QString nickName;
    QString sessionId;
    QString ownerVeskNumber;
    // Never shared: every user has an empty one of its own, made when first asked for (the authors
    // of actions and graphics never are).
    [[nodiscard]] const std::shared_ptr<FGestureDispatcher>& gestureDispatcher();

    // Same identity and flags, a new empty dispatcher.
    [[nodiscard]] FUserInfoPtr clone() const;
    // The one record shared by every action and graphic of this identity and these flags, instead
    // of a copy each (a joined history holds thousands of strokes by a handful of authors). Shared
    // records are never changed: to change a flag, take the record with the other value.
    [[nodiscard]] FUserInfoPtr authorRecord() const;
    [[nodiscard]] FUserInfoPtr authorRecordWithCacheMsg(bool cacheMsg) const;
    // The user record: "id", "roleType" (1/2), "isRemoteMode", "nickName", "isCacheMsg".
    [[nodiscard]] ordered_json toMap() const;
    // Reads a user record; a present "id"/"nickName" that is not text or a present flag that is
    // not a boolean throws std::invalid_argument (as does a record that is not an object).
    [[nodiscard]] static FUserInfoPtr fromMap(const ordered_json& map);
    [[nodiscard]] QString toString() const;

private:
    std::shared_ptr<FGestureDispatcher> gestureDispatcher_;
};
