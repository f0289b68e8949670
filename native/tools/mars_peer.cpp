// A board stand-in for tests and benchmarks: loads the network library in its own process (the
// library keeps one session per process) and drives it from standard input.
//
//   mars_peer LIBRARY HOST SESSION NUMBER ROLE
// stdin (one command a line; docs/operations.md lists them):
//         send KIND JSON | laser JSON | burst N PAGE TAG | paced N INTERVAL_MS PAGE TAG |
//         sized N BYTES INTERVAL_MS PAGE TAG |
//         strokes N PAGE TAG | timed N INTERVAL_MS | makesure | network |
//         leave | close | end | quit            (KIND: action, status, size, screen)
// stdout: status CODE | event KIND JSON | history FETCHTYPE COUNT, then "item JSON" per envelope and
//         "update JSON" | ready (after each command)
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "quor_api.h"

namespace {

std::mutex g_out;

void line(const std::string& text) {
    std::lock_guard lock(g_out);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int32_t postEvent(int32_t, const char* kind, const char* json, int32_t) {
    line(std::string("event ") + kind + " " + (json ? json : ""));
    return 1;
}

int32_t postStatus(int32_t, int64_t code) {
    line("status " + std::to_string(code));
    return 1;
}

int32_t postBytes(int32_t, const uint8_t* data, int64_t length) {
    if (length < int64_t(sizeof(MessageContentPair))) return 0;
    MessageContentPair record;
    std::memcpy(&record, data, sizeof record);
    std::lock_guard lock(g_out);
    std::printf("history %lld %lld\n", static_cast<long long>(record.fetchType),
                static_cast<long long>(record.syncCount));
    for (int64_t i = 0; i < record.syncCount; ++i) std::printf("item %s\n", record.syncContents[i]);
    std::printf("update %s\n", record.updateContent ? record.updateContent : "");
    std::fflush(stdout);
    return 1;
}

void logLine(const char* text) {
    std::lock_guard lock(g_out);
    std::fprintf(stderr, "%s\n", text);
}

const QuorApi kApi{sizeof(QuorApi), QUOR_API_VERSION, postEvent, postStatus, postBytes, logLine};

template <typename Fn>
Fn symbol(void* lib, const char* name) {
    void* address = dlsym(lib, name);
    if (!address) {
        std::fprintf(stderr, "missing symbol %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Fn>(address);
}

int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string stroke(const std::string& page, const std::string& id, int k) {
    std::string points;
    char buf[64];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(buf, sizeof buf, "%s[%.4f,%.4f,0.8]", i ? "," : "", (k % 100) / 100.0 + i * 0.0011,
                      (k / 100 % 100) / 100.0 + (i % 5) * 0.0007);
        points += buf;
    }
    const std::string gid = "g_" + id;
    return R"({"a":{"id":")" + id +
           R"(","type":0,"state":2,"a_u_info":{"id":"2002","roleType":2,"isRemoteMode":false,)"
           R"("nickName":"Bob","isCacheMsg":false},"gid":")" +
           gid + R"("},"g":{"id":")" + gid +
           R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":"#000000","alpha":255},)"
           R"("nl_p_x":0.1,"nl_p_y":0.1,"curWidth":3840,"curHeight":2160,"pc":"#000000","ps":3.0,"pt":2,"points":[)" +
           points + R"(]},"ts":1700000000000,"a_cp_id":")" + page + R"(","n":")" + id + R"("})";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: mars_peer LIBRARY HOST SESSION NUMBER ROLE\n");
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    using Text = void (*)(const char*);
    using Plain = void (*)();
    auto initApi = symbol<void (*)(void*)>(lib, "initialize_quor_api");
    auto registerPort = symbol<void (*)(int32_t)>(lib, "register_quor_port");
    auto setInfo = symbol<void (*)(const char*, const char*, int32_t, const char*, const char*, const char*)>(
        lib, "setInfoModel");
    auto start = symbol<int32_t (*)()>(lib, "startMarsConnection");
    auto sendAction = symbol<Text>(lib, "sendAction4RemoteAsync");
    auto sendStatus = symbol<Text>(lib, "sendWBStatus4RemoteAsync");
    auto sendSize = symbol<Text>(lib, "sendWBCanvasSizeAsync");
    auto sendLaser = symbol<Text>(lib, "sendLaserPenAsync");
    auto screen = symbol<Plain>(lib, "changeScreenSource");
    auto makesure = symbol<Plain>(lib, "makesureLonglinkConnected");
    auto network = symbol<Plain>(lib, "onNetworkChange");
    auto leave = symbol<Plain>(lib, "leaveWhiteboard");
    auto close = symbol<Plain>(lib, "closeWhiteboard");
    auto end = symbol<Plain>(lib, "endMarsConnection");

    initApi(const_cast<QuorApi*>(&kApi));
    registerPort(1);
    const int role = std::atoi(argv[5]);
    setInfo(argv[4], argv[4], role, argv[3], role == 0 ? argv[4] : "owner", argv[2]);
    start();

    std::string input;
    while (std::getline(std::cin, input)) {
        std::istringstream in(input);
        std::string command;
        in >> command;
        std::string rest;
        std::getline(in >> std::ws, rest);
        if (command == "send") {
            std::istringstream parts(rest);
            std::string kind, json;
            parts >> kind;
            std::getline(parts >> std::ws, json);
            if (kind == "action")
                sendAction(json.c_str());
            else if (kind == "status")
                sendStatus(json.c_str());
            else if (kind == "size")
                sendSize(json.c_str());
            else if (kind == "screen")
                screen();
        } else if (command == "laser") {
            sendLaser(rest.c_str());
        } else if (command == "burst") {
            std::istringstream parts(rest);
            int n = 0;
            std::string page, tag;
            parts >> n >> page >> tag;
            for (int i = 0; i < n; ++i) {
                const std::string json =
                    "{\"a_cp_id\":\"" + page + "\",\"n\":\"" + tag + "-" + std::to_string(i) + "\"}";
                sendAction(json.c_str());
            }
        } else if (command == "sized") {
            // Records of about BYTES bytes each, paced, for a server short of memory.
            std::istringstream parts(rest);
            int n = 0, bytes = 0, interval = 0;
            std::string page, tag;
            parts >> n >> bytes >> interval >> page >> tag;
            const std::string pad(std::size_t(std::max(0, bytes)), 'p');
            for (int i = 0; i < n; ++i) {
                const std::string json = "{\"a_cp_id\":\"" + page + "\",\"n\":\"" + tag + "-" +
                                         std::to_string(i) + "\",\"pad\":\"" + pad + "\"}";
                sendAction(json.c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            }
        } else if (command == "strokes") {
            // Pen strokes of 30 points as the board records them, for measuring what a real session costs.
            std::istringstream parts(rest);
            int n = 0;
            std::string page, tag;
            parts >> n >> page >> tag;
            for (int i = 0; i < n; ++i) {
                const std::string json = stroke(page, tag + "-" + std::to_string(i), i);
                sendAction(json.c_str());
            }
        } else if (command == "paced") {
            // A burst drawn at a human pace, so that something can happen meanwhile.
            std::istringstream parts(rest);
            int n = 0, interval = 0;
            std::string page, tag;
            parts >> n >> interval >> page >> tag;
            for (int i = 0; i < n; ++i) {
                const std::string json =
                    "{\"a_cp_id\":\"" + page + "\",\"n\":\"" + tag + "-" + std::to_string(i) + "\"}";
                sendAction(json.c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            }
        } else if (command == "timed") {
            // Actions stamped with the monotonic clock, which other processes on this machine share.
            std::istringstream parts(rest);
            int n = 0, interval = 0;
            parts >> n >> interval;
            for (int i = 0; i < n; ++i) {
                const std::string json = "{\"a_cp_id\":\"p1\",\"t\":" + std::to_string(monotonicNs()) + "}";
                sendAction(json.c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            }
        } else if (command == "makesure") {
            makesure();
        } else if (command == "network") {
            network();
        } else if (command == "leave") {
            leave();
        } else if (command == "close") {
            close();
        } else if (command == "end") {
            end();
        } else if (command == "quit") {
            break;
        }
        line("ready");
    }
    // Let the worker hand over what was queued before the process goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
