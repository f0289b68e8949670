#include "mars/mars_host_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MarsHostText, HidesOnlyThePassword) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"redis://board:s3cret@127.0.0.1:6379", "redis://board:***@127.0.0.1:6379"},
        {"board:s3cret@host:1", "board:***@host:1"},
        {"redis://:s3cret@host", "redis://:***@host"},
        {"rediss://u:p@ss:w@h/0", "rediss://u:***@h/0"},
        {"redis://board@host:6379", "redis://board@host:6379"},
        {"redis://board:@host", "redis://board:@host"},
        {"127.0.0.1:6379", "127.0.0.1:6379"},
        {"[::1]:6379", "[::1]:6379"},
        {"", ""},
    };
    for (const auto& [host, shown] : cases)
        EXPECT_EQ(MarsHostText::redacted(host), shown) << host.toStdString();
}

TEST(MarsHostText, HidesThePasswordInACommandsMessageAndKeepsTheRestAsWritten) {
    const std::vector<std::pair<QString, QString>> cases = {
        {R"({"number":"1", "marsHost" : "redis://b:pw@h:1","role":0})",
         R"({"number":"1", "marsHost" : "redis://b:***@h:1","role":0})"},
        // Duplicates: whichever the reader takes is hidden.
        {R"({"marsHost":"b:one@h","marsHost":"b:two@h"})", R"({"marsHost":"b:***@h","marsHost":"b:***@h"})"},
        // Escapes inside the value.
        {R"({"marsHost":"redis:\/\/b:p\u0077@h"})", R"({"marsHost":"redis://b:***@h"})"},
        // A key written with escapes.
        {R"({"mars\u0048ost":"b:pw@h","role":0})", R"({"marsHost":"b:***@h","role":0})"},
        {R"({"marsHost":"127.0.0.1:6379"})", R"({"marsHost":"127.0.0.1:6379"})"},
        {R"({"color":"#FF0000","size":"l"})", R"({"color":"#FF0000","size":"l"})"},
        {R"(not json "marsHost":"b:pw@h)", R"(not json "marsHost":"b:pw@h)"},
        {R"(not json "marsHost":"b:pw@h")", R"(not json "marsHost":"b:***@h")"},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(MarsHostText::redactedMessage(message), shown) << message.toStdString();
}

TEST(MarsHostText, KeepsThePasswordApartFromTheAddress) {
    struct Case {
        QString host;
        QString address;
        QString password;
    };
    const std::vector<Case> cases = {
        {"redis://board:s3cret@h:6379", "redis://board@h:6379", "s3cret"},
        {"redis://board:p%40ss%25@h", "redis://board@h", "p@ss%"},
        {":pw@h", "@h", "pw"},
        {"h:6379", "h:6379", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarsHostText::withoutPassword(c.host), c.address) << c.host.toStdString();
        EXPECT_EQ(MarsHostText::password(c.host), c.password) << c.host.toStdString();
        // Put back together, the network library reads the same user, password and address.
        const QString again = MarsHostText::withPassword(c.address, c.password);
        EXPECT_EQ(MarsHostText::password(again), c.password) << c.host.toStdString();
        EXPECT_EQ(MarsHostText::withoutPassword(again), c.address) << c.host.toStdString();
    }
}

}  // namespace
