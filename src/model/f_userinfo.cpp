/*
 * Implements the board user: its identity, its lazily made gesture dispatcher and its conversion
 * to and from user records. Actions and graphics do not need a user each; authorRecord looks the
 * identity up in a process-wide table and returns one shared object per distinct value. The table
 * holds weak references, so a record lives only as long as someone outside uses it. Reading a
 * record is strict about the types of text and flags, but treats absent and null entries as empty
 * or false.
 */
#include "model/f_userinfo.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "gesture/f_gesture_dispatcher.h"
#include "model/utils.h"

namespace FRoleTypes {

std::optional<FRoleType> fromIndex(long long index) {
    if (index == 0) {
        return FRoleType::owner;
    }
    if (index == 1) {
        return FRoleType::participant;
    }
    return std::nullopt;
}

QString toString(FRoleType t) {
    return t == FRoleType::owner ? QStringLiteral("FRoleType.owner")
                                 : QStringLiteral("FRoleType.participant");
}

}  // namespace FRoleTypes

FUserInfo::FUserInfo(QString veskNumber_, FRoleType roleType_, QString nickName_, bool isRemoteMode_,
                     QString ownerVeskNumber_, QString sessionId_)
    : isRemoteMode(isRemoteMode_),
      veskNumber(std::move(veskNumber_)),
      roleType(roleType_),
      nickName(std::move(nickName_)),
      sessionId(std::move(sessionId_)),
      ownerVeskNumber(std::move(ownerVeskNumber_)) {}

FUserInfo::~FUserInfo() = default;

const std::shared_ptr<FGestureDispatcher>& FUserInfo::gestureDispatcher() {
    // Made on demand, so users that serve only as authors never carry a dispatcher.
    if (!gestureDispatcher_) gestureDispatcher_ = std::make_shared<FGestureDispatcher>();
    return gestureDispatcher_;
}

FUserInfoPtr FUserInfo::create(QString veskNumber, FRoleType roleType, QString nickName, bool isRemoteMode,
                               QString ownerVeskNumber, QString sessionId) {
    return std::make_shared<FUserInfo>(std::move(veskNumber), roleType, std::move(nickName), isRemoteMode,
                                       std::move(ownerVeskNumber), std::move(sessionId));
}

FUserInfoPtr FUserInfo::clone() const {
    auto copy = create(veskNumber, roleType, nickName, isRemoteMode, ownerVeskNumber, sessionId);
    // Not a parameter of create, so it has to be carried over separately.
    copy->isCacheMsg = isCacheMsg;
    return copy;
}

namespace {

// The shared author records by value. Entries whose record is gone are dropped once the table has
// doubled since the last sweep, so it stays the size of the authors in use.
class AuthorRecords {
public:
    // Returns the live record for this value, or makes one. The flag comes in separately so that a
    // caller can ask for the variant with the other isCacheMsg without changing a shared record.
    FUserInfoPtr get(const FUserInfo& value, bool cacheMsg) {
        // Every field that is copied into the record is part of the key. A field left out would
        // let two different authors share one record.
        Key key{value.veskNumber,  static_cast<int>(value.roleType), value.nickName, value.isRemoteMode,
                cacheMsg,          value.ownerVeskNumber,             value.sessionId};
        // Held across lookup and insertion, so two threads asking for the same new author get the
        // same object.
        const std::lock_guard<std::mutex> guard(mutex);
        auto it = records.find(key);
        if (it != records.end()) {
            // lock() takes ownership in the same step as the test, so the record cannot expire
            // between the check and the return.
            if (FUserInfoPtr held = it->second.lock()) return held;
        }
        auto record = FUserInfo::create(value.veskNumber, value.roleType, value.nickName, value.isRemoteMode,
                                        value.ownerVeskNumber, value.sessionId);
        record->isCacheMsg = cacheMsg;
        // The key is known but its record has expired: the entry is refilled in place and the
        // table does not grow.
        if (it != records.end()) {
            it->second = record;
            return record;
        }
        // Starting from 0, the first sweep comes when a new key meets 16 entries. If 10 survive
        // it, the next comes at 36. The constant keeps a small table from being swept on nearly
        // every insertion.
        if (records.size() >= 2 * liveAtSweep + 16) {
            std::erase_if(records, [](const auto& entry) { return entry.second.expired(); });
            liveAtSweep = records.size();
        }
        records.emplace(std::move(key), record);
        return record;
    }

private:
    using Key = std::tuple<QString, int, QString, bool, bool, QString, QString>;
    std::mutex mutex;
    std::map<Key, std::weak_ptr<FUserInfo>> records;
    std::size_t liveAtSweep = 0;
};

AuthorRecords& authorRecords() {
    static AuthorRecords table;
    return table;
}

}  // namespace

FUserInfoPtr FUserInfo::authorRecord() const { return authorRecords().get(*this, isCacheMsg); }

FUserInfoPtr FUserInfo::authorRecordWithCacheMsg(bool cacheMsg) const { return authorRecords().get(*this, cacheMsg); }

// Session id and owner number are not written, so a user read back through fromMap has both empty.
ordered_json FUserInfo::toMap() const {
    ordered_json m = ordered_json::object();
    m["id"] = veskNumber;
    m["roleType"] = FRoleTypes::toRecordCode(roleType);
    m["isRemoteMode"] = isRemoteMode;
    m["nickName"] = nickName;
    m["isCacheMsg"] = isCacheMsg;
    return m;
}

namespace {

// An absent key and an explicit null both give empty text; a value of another type throws.
QString readText(const ordered_json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        return QString();
    }
    if (!it->is_string()) {
        throw std::invalid_argument(std::string("user record: \"") + key + "\" is not text");
    }
    return it->get<QString>();
}

bool readFlag(const ordered_json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw std::invalid_argument(std::string("user record: \"") + key + "\" is not a boolean");
    }
    return it->get<bool>();
}

}  // namespace

// Throws before a user is created if the map, a text or a flag has the wrong type, so no
// half-filled user is returned.
FUserInfoPtr FUserInfo::fromMap(const ordered_json& map) {
    if (!map.is_object()) {
        throw std::invalid_argument("user record is not a map");
    }
    const QString id = readText(map, "id");
    // Record codes differ from the enum values: 1 is the owner here, while the enum has the owner
    // as 0. The number must therefore go through fromRecordCode and not a cast.
    const int role = Utils::getValue<int>(map, "roleType", 1);
    const bool remote = readFlag(map, "isRemoteMode");
    const QString nick = readText(map, "nickName");
    const bool cache = readFlag(map, "isCacheMsg");
    auto user = create(id, FRoleTypes::fromRecordCode(role), nick, remote);
    user->isCacheMsg = cache;
    return user;
}

// Leaves out isCacheMsg, session id and owner number, so two users with equal text may still have
// different author records.
QString FUserInfo::toString() const {
    return QStringLiteral("FUserInfo{ veskNumber=") + veskNumber + QStringLiteral(", roleType=") +
           FRoleTypes::toString(roleType) + QStringLiteral(", isRemoteMode=") +
           (isRemoteMode ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", nickName=") +
           nickName + QStringLiteral("}");
}
