// The join's rules without a server: what the members' versions warn of, where a history is read
// from, and which recorded seed belongs to the session's epoch.
#include <gtest/gtest.h>

#if __has_include("session_join.h")
#include "resp_text.h"
#include "session_join.h"
#include "session_seeder.h"

using nativetest::bulk;
using nativetest::resp;

// The board under test is "me" with version 2. Another member counts as older below 2, and one
// without a version counts as version 1, so it is older too. A newer version matters only with
// role 0: version 3 sets newerOwner for the owner and nothing for a participant.
TEST(SessionJoin, TheMembersVersionsWarnOfOlderBoardsAndANewerOwner) {
    struct Case {
        const char* what;
        std::string members;  // the HGETALL reply
        // False means versionsOf must give no value at all, as for an odd element count. That
        // differs from an unreadable member, which is skipped while the rest of the reply still
        // counts.
        bool shaped;
        bool older, newerOwner;
    };
    // Builds the flat reply of HGETALL, where names and values alternate, so two members give "*4"
    // and four bulk strings.
    auto hash = [](const std::vector<std::pair<std::string, std::string>>& fields) {
        std::string out = "*" + std::to_string(fields.size() * 2) + "\r\n";
        for (const auto& [k, v] : fields) out += bulk(k) + bulk(v);
        return out;
    };
    const std::vector<Case> cases{
        {"alone", hash({{"me", R"({"role":0,"version":1})"}}), true, false, false},
        {"an older participant", hash({{"me", "{}"}, {"p", R"({"role":1,"version":1})"}}), true, true, false},
        {"an owner with a newer version", hash({{"o", R"({"role":0,"version":3})"}}), true, false, true},
        {"a participant with a newer version", hash({{"p", R"({"role":1,"version":3})"}}), true, false,
         false},
        {"an older owner", hash({{"o", R"({"role":0,"version":1})"}}), true, true, false},
        {"a member without a version is the first", hash({{"p", R"({"role":1})"}}), true, true, false},
        {"our own entry, whatever it says", hash({{"me", R"({"role":0,"version":9})"}}), true, false, false},
        {"an unreadable member is passed over", hash({{"p", "not json"}}), true, false, false},
        {"an odd number of elements", "*1\r\n" + bulk("p"), false, false, false},
        {"a member's value an integer", "*2\r\n" + bulk("p") + ":2\r\n", false, false, false},
        {"not a hash at all", ":0\r\n", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Our own id is passed so that our entry is left out: "me" with version 9 raises no
        // warning.
        const auto versions = SessionJoin::versionsOf(resp(c.members), "me", 2);
        ASSERT_EQ(versions.has_value(), c.shaped);
        if (!versions) continue;
        EXPECT_EQ(versions->older, c.older);
        EXPECT_EQ(versions->newerOwner, c.newerOwner);
    }
}

// A leading "(" makes the range exclusive, so the record at that id is not read again. With a
// batch in doubt from 5-0 and records applied up to 7-3, the start is "(5-0". A full join ignores
// both ids and reads from "-", the log's beginning.
TEST(SessionJoin, AHistoryIsReadFromWhatWasAppliedOrWhatIsUncertainWhicheverIsEarlier) {
    struct Case {
        const char* what;
        bool full;
        const char* scanFrom;  // where a batch of unknown fate began ("-": the log was replaced)
        const char* deliverAfter;
        const char* start;
    };
    const std::vector<Case> cases{
        {"the first join", true, "0-0", "0-0", "-"},
        {"the first join with records of unknown fate", true, "5-0", "0-0", "-"},
        {"back after a loss", false, "7-3", "7-3", "(7-3"},
        {"a batch of unknown fate began before what was applied", false, "5-0", "7-3", "(5-0"},
        {"what was applied is earlier", false, "9-0", "7-3", "(7-3"},
        {"a re-seeded log, ours looked for in all of it", false, "-", "12-0", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SessionJoin::historyStart(c.full, c.scanFrom, c.deliverAfter), c.start);
    }
}

// The recorded seed is the epoch, a space and a log id. The id is given back only when the epoch
// matches as a whole word: "e10 5-0" starts with "e1" but is no seed of e1. An empty epoch matches
// nothing, even when the text before the space is empty too.
TEST(SessionSeeder, ASeedCountsOnlyForTheEpochItWasMadeFor) {
    struct Case {
        const char* epoch;
        const char* seeded;
        std::optional<std::string> from;
    };
    const std::vector<Case> cases{
        {"e1", "e1 1700000000000-3", "1700000000000-3"},
        {"e2", "e1 1700000000000-3", std::nullopt},  // an older seed, of a server that lost it again
        {"", " 5-0", std::nullopt},                  // no epoch: nobody seeded this server yet
        {"e1", "e1", std::nullopt},
        {"e1", "", std::nullopt},
        {"e1", "e10 5-0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.epoch) + " / " + c.seeded);
        EXPECT_EQ(SessionSeeder::seedOf(c.epoch, c.seeded), c.from);
    }
}
#endif
