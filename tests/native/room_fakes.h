#pragma once

// Stand-ins for what a room of the session reports to, so its rules can be driven reply by reply
// without a server: the session's course, and the board's posting table.
#if __has_include("session_course.h")
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board_port.h"
#include "quor_api.h"
#include "session_course.h"

namespace nativetest {

// Records what the rooms tell the session; once told, the session is no longer connected.
class FakeCourse final : public SessionCourse {
public:
    std::vector<std::string> told;
    bool up = true;

    void lose(const std::string& why, Trouble trouble) override {
        told.push_back((trouble == Trouble::network ? "lost: " : "lost, not the network: ") + why);
        up = false;
    }
    void follow(const std::string& why) override {
        told.push_back("follow: " + why);
        up = false;
    }
    void judge(const std::string& error) override {
        told.push_back("judge: " + error);
        up = false;
    }
    [[nodiscard]] bool connected() const override { return up; }
    bool pause(int) override { return true; }
};

// What the board was handed, through a posting table like the board's own.
struct Posted {
    std::vector<std::string> events;  // "kind json"
    std::vector<int64_t> statuses;
    std::vector<std::string> lines;
    // Each history's texts, and its status ("null" for none).
    std::vector<std::vector<std::string>> histories;
    std::vector<std::string> historyStatuses;
};

inline Posted*& currentPosted() {
    static Posted* posted = nullptr;
    return posted;
}

class FakeBoard {
public:
    FakeBoard() {
        currentPosted() = &posted;
        port.setApi(&api_);
        port.setPort(7);
    }
    ~FakeBoard() { currentPosted() = nullptr; }
    FakeBoard(const FakeBoard&) = delete;
    FakeBoard& operator=(const FakeBoard&) = delete;

    Posted posted;
    BoardPort port;

private:
    static int32_t event(int32_t, const char* kind, const char* json, int32_t) {
        currentPosted()->events.push_back(std::string(kind) + " " + json);
        return 1;
    }
    static int32_t status(int32_t, int64_t code) {
        currentPosted()->statuses.push_back(code);
        return 1;
    }
    static int32_t bytes(int32_t, const uint8_t* data, int64_t length) {
        if (length != int64_t(sizeof(MessageContentPair))) return 1;
        MessageContentPair record;
        std::memcpy(&record, data, sizeof record);
        auto& texts = currentPosted()->histories.emplace_back();
        for (int64_t i = 0; i < record.syncCount; ++i) texts.emplace_back(record.syncContents[i]);
        currentPosted()->historyStatuses.emplace_back(record.updateContent ? record.updateContent : "null");
        return 1;
    }
    static void log(const char* line) { currentPosted()->lines.emplace_back(line); }

    QuorApi api_{sizeof(QuorApi), QUOR_API_VERSION, &event, &status, &bytes, &log};
};

}  // namespace nativetest
#endif
