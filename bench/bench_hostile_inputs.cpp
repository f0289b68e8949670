// One hostile or careless input at a time (a record from a peer, a frame or command from the host),
// applied the way it really arrives: a peer's record posted to the board's receive port from a
// thread of its own, as the network library posts it, a host frame written to the board's host
// socket. Each is applied to a shown board holding 10,000 strokes ("live") and, for a peer's record,
// joined by a fresh board whose history holds it ("join"). Measured while it is applied: the longest
// single event the GUI thread handled (wall and CPU time), the peak resident memory above the start,
// and the log lines it cost; then the next record (a peer's stroke) must still be applied.
//
// The rows are the inputs a participant can send, each at its size and at the limits that bound
// it (just under and one past). A short run (CI) takes a few of them at small sizes.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/record_read.h"
#include "platform/port_queue.h"
#include "platform/port_registry.h"
#include "platform/record_text.h"
#include "plugins/host_frame_codec.h"
#include "plugins/local_socket_host_channel.h"
#include "plugins/pelmora_plugin.h"
#include "quor_api.h"
#include "support/bench_run.h"
#include "support/join_history.h"
#include "support/process_memory.h"
#include "support/shown_board.h"

namespace {

using bench::resetPeakMemory;
using bench::statusKb;

// Log lines written while an input is applied.
std::atomic<long> logLines{0};
std::atomic<bool> countingLines{false};

const std::string kUser =
    R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})";

int strokesOnBoard() { return bench::shortRun() ? 500 : 10000; }

// How an input reaches the board.
enum class Road { action, status, host };

struct Input {
    Road road = Road::action;
    // The record's text, or the host frame's line (with its '\n').
    std::string text;
    // Records of the peer already on the board when the input comes (not measured live).
    std::vector<std::string> before;
    // Records the peer sends right after it, counted with it.
    std::vector<std::string> then;
    // A host call (id 1) answered when its work is done, not when it is taken: measured until then.
    bool answeredWhenDone = false;
};

// --- peer records ---

std::string envelope(const std::string& id, int type, const std::string& keys,
                     const std::string& graphic = {}) {
    return R"({"a":{"id":")" + id + R"(","type":)" + std::to_string(type) + R"(,"state":2,"a_u_info":)" +
           kUser + (keys.empty() ? "" : "," + keys) + "}" + (graphic.empty() ? "" : R"(,"g":)" + graphic) +
           R"(,"ts":1700000000000,"a_cp_id":"p1"})";
}

// A stroke envelope of `points` points whose action record carries `extra` members besides its own.
std::string stroke(const std::string& gid, std::size_t points, const std::string& extra = {}) {
    std::string list;
    list.reserve(points * 22);
    for (std::size_t i = 0; i < points; ++i) {
        list += i ? ",[" : "[";
        list += std::to_string(0.1 + 0.8 * double(i % 1000) / 1000.0).substr(0, 6) + "," +
                std::to_string(0.2 + 0.6 * double(i % 997) / 997.0).substr(0, 6) + ",0.8]";
    }
    const std::string graphic =
        R"({"id":")" + gid +
        R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":"#000000","alpha":255},)"
        R"("nl_p_x":0.1,"nl_p_y":0.1,"curWidth":3840,"curHeight":2160,"pc":"#000000","ps":3.0,"pt":2,"points":[)" +
        list + "]}";
    return envelope("a_" + gid, 0, R"("gid":")" + gid + "\"" + extra, graphic);
}

// `count` members "m0".."m<count-1>" (with a leading comma).
std::string members(std::size_t count) {
    std::string out;
    out.reserve(count * 12);
    for (std::size_t i = 0; i < count; ++i) out += ",\"m" + std::to_string(i) + "\":0";
    return out;
}

// `lists` members, each a list of `each` empty lists (with a leading comma).
std::string emptyLists(std::size_t lists, std::size_t each) {
    std::string one = "[";
    for (std::size_t i = 0; i < each; ++i) one += i ? ",[]" : "[]";
    one += "]";
    std::string out;
    out.reserve(lists * (one.size() + 8));
    for (std::size_t k = 0; k < lists; ++k) out += ",\"l" + std::to_string(k) + "\":" + one;
    return out;
}

// A member "v" holding `values` values in all (itself included), as lists of zeros.
std::string valuesMember(std::size_t values) {
    const std::size_t perList = RecordText::kMaxListLength;
    std::size_t zeros = values - 1;
    const std::size_t lists = (zeros + perList) / (perList + 1);
    zeros -= lists;
    std::string out = ",\"v\":[";
    for (std::size_t l = 0; l < lists; ++l) {
        const std::size_t here = std::min(perList, zeros);
        zeros -= here;
        out += l ? ",[" : "[";
        for (std::size_t i = 0; i < here; ++i) out += i ? ",0" : "0";
        out += "]";
    }
    return out + "]";
}

// Members of a host call's args that make its frame `values` values in all: lists of empty lists.
std::string frameOfValues(std::size_t values) {
    const std::size_t each = HostFrameCodec::maxFrameEntries;
    // The frame, "t", "id", "method", "args", "type" and "message".
    std::size_t rest = values - 7;
    std::string out = emptyLists(rest / (each + 1), each);
    rest %= each + 1;
    if (rest > 0) {
        out += ",\"r\":[";
        for (std::size_t i = 0; i + 1 < rest; ++i) out += i ? ",[]" : "[]";
        out += "]";
    }
    return out;
}

std::size_t valuesIn(const ordered_json& value) {
    std::size_t n = 1;
    if (value.is_structured())
        for (const auto& v : value) n += valuesIn(v);
    return n;
}

std::string nested(int depth) {
    return ",\"n\":" + std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

Input strokeWith(const std::string& extra) { return {Road::action, stroke("g_input", 30, extra)}; }

// A stroke whose action record holds a member "v" that makes the record `values` values in all.
Input strokeOfValues(std::size_t values) {
    const auto plain = RecordText::parse(strokeWith(",\"v\":null").text);
    return strokeWith(valuesMember(values - valuesIn(*plain) + 1));
}

// A text of `characters` characters, on one line or in lines of `perLine`.
Input text(std::size_t characters, std::size_t perLine = 0) {
    std::string body;
    body.reserve(characters * 2);
    static const char kWords[] = "lorem ipsum dolor sit amet consectetur ";
    for (std::size_t i = 0; i < characters; ++i) {
        if (perLine > 0 && i % perLine == perLine - 1) {
            body += "\\n";
        } else {
            body += kWords[i % (sizeof kWords - 1)];
        }
    }
    const std::string graphic =
        R"({"id":"g_text","transform":null,"type":30,"delete":1,"props":{"index":0},"nl_p_x":0.05,"nl_p_y":0.5,)"
        R"("curWidth":3840,"curHeight":2160,"g_text":")" +
        body + R"(","g_color":"#000000","g_fontsize":0.02,"g_p_x":0.05,"g_p_y":0.5,"pt":30})";
    return {Road::action, envelope("a_text", 67, R"("gid":"g_text")", graphic)};
}

// A list of ids that name no graphic.
std::string missingIds(std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i)
        out += (i ? ",\"" : "\"") + std::string("missing_") + std::to_string(i) + "\"";
    return out + "]";
}

Input clearMissing(std::size_t count) {
    return {Road::action, envelope("a_clear", 2, R"("g_del":)" + missingIds(count) + R"(,"g_clear_type":0)")};
}

Input deleteMissing(std::size_t count) {
    return {Road::action, envelope("a_delete", 8, R"("g_del":)" + missingIds(count))};
}

// A status naming the board's page first, then `pages - 1` new ones.
Input status(std::size_t pages) {
    std::string list = R"([{"id":"p1","bmmem":124416000,"bcmem":0})";
    for (std::size_t i = 1; i < pages; ++i)
        list += R"(,{"id":"q_)" + std::to_string(i) + R"(","bgt":8,"bg":{}})";
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return {Road::status, R"({"cp":0,"pd":)" + list + R"(],"ts":)" + std::to_string(now) + "}"};
}

// A stroke padded with spaces to `bytes` bytes.
Input paddedStroke(std::size_t bytes) {
    std::string text = stroke("g_input", 30);
    if (text.size() < bytes) text.insert(text.size() - 1, bytes - text.size(), ' ');
    return {Road::action, std::move(text)};
}

// Edits of every stroke on the board, as one record each.
std::string boardGids(const std::string& suffix = {}) {
    std::string out = "[";
    for (int k = 0; k < strokesOnBoard(); ++k)
        out += (k ? ",\"g_" : "\"g_") + std::to_string(k) + suffix + "\"";
    return out + "]";
}

// Each stroke's property map: {"g_k": {props}, ...}.
std::string boardProps(const std::function<std::string(int)>& props) {
    std::string out = "{";
    for (int k = 0; k < strokesOnBoard(); ++k)
        out += (k ? ",\"g_" : "\"g_") + std::to_string(k) + "\":" + props(k);
    return out + "}";
}

Input editAll(int type, const std::string& keys) { return {Road::action, envelope("a_edit", type, keys)}; }

// A copy record naming `count` copy gids, the k-th made by `gid(k)`.
Input copyOf(std::size_t count, const std::function<std::string(std::size_t)>& gid) {
    std::string list = "[";
    for (std::size_t k = 0; k < count; ++k) list += (k ? ",\"" : "\"") + gid(k) + "\"";
    return editAll(9, R"("curWidth":3840,"curHeight":2160,"offset_ratio_x":0.01,"offset_ratio_y":0.01,"g_cp":)" +
                          list + "]");
}

Input modifyAll(bool stack) {
    const int n = strokesOnBoard();
    const auto original = [](int k) { return R"({"color":"#000000","index":)" + std::to_string(k) + "}"; };
    // Reversing the stack, or recolouring every stroke.
    const auto modified = [&](int k) {
        return stack ? R"({"index":)" + std::to_string(n - 1 - k) + "}"
                     : std::string(R"({"color":"#FF0000"})");
    };
    return editAll(26, R"("g_modify":)" + boardGids() + R"(,"g_o_map":)" + boardProps(original) +
                           R"(,"g_m_map":)" + boardProps(modified));
}

// A clear of every stroke, then its undo.
Input clearAllThenUndo() {
    Input in = editAll(2, R"("g_del":)" + boardGids() + R"(,"g_clear_type":0)");
    in.then.push_back(envelope("a_undo", 61, R"("g_undo_id":"a_undo","g_undo_action_id":"a_edit")"));
    return in;
}

// --- host frames ---

Input hostCall(const std::string& type, const std::string& message, const std::string& extraArgs = {}) {
    ordered_json quoted = message;
    return {Road::host, R"({"t":"call","id":1,"method":"invoke","args":{"type":")" + type +
                            R"(","message":)" + quoted.dump() + extraArgs + "}}\n"};
}

Input hostLine(std::size_t bytes) {
    Input in = hostCall("Nothing", "");
    in.text.pop_back();
    if (in.text.size() < bytes) in.text.insert(in.text.size() - 1, bytes - in.text.size(), ' ');
    in.text += '\n';
    return in;
}

// A snapshot whose background picture is `side` x `side` pixels of one colour; none for 0.
Input snapshot(int side, const QString& dir) {
    ordered_json message = ordered_json::object();
    message["filePath"] = QDir(dir).filePath(QStringLiteral("snapshot.png")).toStdString();
    if (side > 0) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(QColor(20, 120, 200, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        message["bgImg"] = png.toBase64().toStdString();
    }
    Input in = hostCall("SnapShot", message.dump());
    in.answeredWhenDone = true;
    return in;
}

// The host's end of the socket: writes lines and waits for the board's answer to a call.
class HostClient {
public:
    bool connect(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = path.toLocal8Bit();
        if (fd_ < 0 || std::size_t(p.size()) >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, p.constData(), std::size_t(p.size()));
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // From a thread of its own: writes `lines`, then reads until the answers to the calls `ids` came.
    void start(std::string lines, std::vector<int> ids) {
        done_ = false;
        worker_ = std::thread([this, lines = std::move(lines), ids = std::move(ids)] {
            for (std::size_t at = 0; at < lines.size();) {
                const ssize_t n = ::write(fd_, lines.data() + at, lines.size() - at);
                if (n <= 0) break;
                at += std::size_t(n);
            }
            // The board's own calls to the host number from 1 too: only an answer counts.
            const auto answered = [&ids](const std::string& seen) {
                for (const int id : ids) {
                    const std::string reply = "\"t\":\"reply\",\"id\":" + std::to_string(id) + ",";
                    const std::string error = "\"t\":\"error\",\"id\":" + std::to_string(id) + ",";
                    if (seen.find(reply) == std::string::npos && seen.find(error) == std::string::npos) return false;
                }
                return true;
            };
            std::string seen;
            char buffer[65536];
            while (!answered(seen)) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n <= 0) break;
                seen.append(buffer, std::size_t(n));
            }
            done_ = true;
        });
    }
    [[nodiscard]] bool done() const { return done_; }
    ~HostClient() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (worker_.joinable()) worker_.join();
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
    std::thread worker_;
    std::atomic<bool> done_{false};
};

// --- the board ---

const std::vector<std::string>& boardStrokes() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (int k = 0; k < strokesOnBoard(); ++k) out.push_back(bench::strokeEnvelope(k, "p1"));
        return out;
    }();
    return texts;
}

void postHistory(const std::vector<std::string>& texts, const std::string& status) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    const MessageContentPair record{pointers.data(), int64_t(pointers.size()), status.c_str(), 0};
    PortRegistry::api()->post_bytes(bench::libraryPort(), reinterpret_cast<const uint8_t*>(&record),
                                    sizeof record);
}

// A history whose status was refused joins with every graphic on one page of the board's own.
bool joined(const bench::ShownBoard& board) {
    const auto& s = board.s;
    return !s.isJoiningHistory() && s.currentPage &&
           (s.currentPage->id == QLatin1String("p1") || board.strokes() >= strokesOnBoard()) && board.idle();
}

bool holds(const bench::ShownBoard& board, const char* gid) {
    return board.s.currentPage && board.s.currentPage->graphicManager->gidSet.contains(QLatin1String(gid));
}

struct Measure {
    double longestMs = 0;
    double longestCpuMs = 0;
    double peakMb = 0;
    double appliedMs = 0;
    long lines = 0;
    QString longestWhat;
};

// Measures `apply` (which starts the input on its way) until `applied` holds.
template <class Apply, class Applied>
bool measure(Measure& m, Apply apply, Applied applied, int timeoutMs) {
    auto* app = bench::TimedApplication::instance();
    malloc_trim(0);
    const long rssBefore = statusKb("VmRSS:");
    resetPeakMemory();
    app->resetWatch();
    logLines = 0;
    countingLines = true;
    app->watching = true;
    const auto start = std::chrono::steady_clock::now();
    apply();
    const bool ok = bench::pumpUntil(applied, timeoutMs);
    m.appliedMs = bench::msSince(start);
    app->watching = false;
    countingLines = false;
    m.longestMs = app->longestEventMs;
    m.longestCpuMs = app->longestEventCpuMs;
    m.longestWhat = app->longestEventWhat;
    m.peakMb = double(statusKb("VmHWM:") - rssBefore) / 1024.0;
    m.lines = logLines;
    return ok;
}

void report(benchmark::State& state, const Measure& m, bool nextApplied) {
    state.counters["longest_event_ms"] = m.longestMs;
    state.counters["longest_event_cpu_ms"] = m.longestCpuMs;
    state.counters["peak_rss_mb"] = m.peakMb;
    state.counters["applied_ms"] = m.appliedMs;
    state.counters["log_lines"] = double(m.lines);
    state.counters["next_applied"] = nextApplied ? 1 : 0;
    state.SetLabel(("longest: " + m.longestWhat).toStdString());
}

constexpr int kTimeoutMs = 900000;

// The next record a peer sends, after the input: it must be applied.
bool nextApplied(bench::ShownBoard& board) {
    const std::string next = stroke("g_next", 30);
    PortRegistry::api()->post_event(bench::libraryPort(), "syncActionData", next.c_str(), 0);
    return bench::pumpUntil([&] { return holds(board, "g_next") && board.idle(); }, 60000);
}

void BM_Live(benchmark::State& state, const std::function<Input(const QString&)>& make) {
    QTemporaryDir dir;
    const Input input = make(dir.path());
    for (auto _ : state) {
        GlobalDataManager::resetForTest();
        // The host socket, for inputs the host sends.
        const QString socketName = QStringLiteral("wb-bench-hostile-%1").arg(::getpid());
        FWhiteBoardStatusState::hostChannelFactory = [&] {
            auto channel = std::make_shared<LocalSocketHostChannel>();
            channel->listen(socketName);
            return std::shared_ptr<HostChannel>(channel);
        };
        bench::ShownBoard board;
        FWhiteBoardStatusState::hostChannelFactory = nullptr;
        postHistory(boardStrokes(), bench::historyStatus().dump());
        if (!bench::pumpUntil([&] { return joined(board) && board.strokes() == strokesOnBoard(); },
                              kTimeoutMs)) {
            state.SkipWithError("the board's strokes never arrived");
            return;
        }
        if (!input.before.empty()) {
            // Then a stroke of its own: once it is there, so is everything before it.
            const std::string ready = stroke("g_ready", 30);
            for (const std::string& t : input.before)
                PortRegistry::api()->post_event(bench::libraryPort(), "syncActionData", t.c_str(), 0);
            PortRegistry::api()->post_event(bench::libraryPort(), "syncActionData", ready.c_str(), 0);
            if (!bench::pumpUntil([&] { return holds(board, "g_ready") && board.idle(); }, kTimeoutMs)) {
                state.SkipWithError("the records before the input were never through");
                return;
            }
        }
        HostClient host;
        const auto* channel = dynamic_cast<LocalSocketHostChannel*>(board.s.hostChannel.get());
        if (input.road == Road::host) {
            if (!channel || !host.connect(channel->fullServerName()) ||
                !bench::pumpUntil([&] { return channel->hasHost(); }, 10000)) {
                state.SkipWithError("no host socket");
                return;
            }
        }
        // Built before the measure: the host's own copy is not the board's memory.
        std::string hostLines;
        if (input.road == Road::host) {
            // A call after it, answered once the input was taken.
            hostLines =
                input.text + R"({"t":"call","id":2,"method":"invoke","args":{"type":"Nothing"}})" + "\n";
        }
        const std::string marker = stroke("g_marker", 30);
        Measure m;
        const bool ok = measure(
            m,
            [&] {
                if (input.road == Road::host) {
                    host.start(std::move(hostLines), input.answeredWhenDone ? std::vector<int>{1, 2} : std::vector<int>{2});
                } else {
                    PortRegistry::api()->post_event(
                        bench::libraryPort(),
                        input.road == Road::status ? "updateWbStatus" : "syncActionData", input.text.c_str(),
                        0);
                    for (const std::string& t : input.then)
                        PortRegistry::api()->post_event(bench::libraryPort(), "syncActionData", t.c_str(), 0);
                    // The next record behind it.
                    PortRegistry::api()->post_event(bench::libraryPort(), "syncActionData", marker.c_str(),
                                                    0);
                }
            },
            [&] {
                return board.idle() && (input.road == Road::host ? host.done() : holds(board, "g_marker"));
            },
            kTimeoutMs);
        if (!ok) {
            state.SkipWithError("the input was never through");
            return;
        }
        state.SetIterationTime(m.appliedMs / 1000.0);
        report(state, m, nextApplied(board));
    }
}

void BM_Join(benchmark::State& state, const std::function<Input(const QString&)>& make) {
    QTemporaryDir dir;
    const Input input = make(dir.path());
    std::vector<std::string> texts = boardStrokes();
    std::string historyStatus = bench::historyStatus().dump();
    texts.insert(texts.end(), input.before.begin(), input.before.end());
    if (input.road == Road::status) {
        historyStatus = input.text;
    } else {
        texts.push_back(input.text);
    }
    texts.insert(texts.end(), input.then.begin(), input.then.end());
    for (auto _ : state) {
        GlobalDataManager::resetForTest();
        bench::ShownBoard board;
        Measure m;
        const bool ok = measure(
            m, [&] { postHistory(texts, historyStatus); }, [&] { return joined(board); }, kTimeoutMs);
        if (!ok) {
            state.SkipWithError("the history never reached the screen");
            return;
        }
        state.SetIterationTime(m.appliedMs / 1000.0);
        report(state, m, nextApplied(board));
        state.counters["strokes"] = board.strokes();
    }
}

struct Row {
    std::string name;
    std::function<Input(const QString&)> make;
    bool join = true;  // a join row too
};

std::vector<Row> rows(bool shortRun) {
    const std::size_t maxList = RecordText::kMaxListLength;
    const std::size_t maxText = RecordText::kMaxTextLength;
    const int maxDepth = RecordText::kMaxDepth;
    const std::size_t maxPoints = RecordRead::kMaxPoints;
    const std::size_t maxPages = FPageManager::kMaxPages;
    const std::size_t maxLine = std::size_t(HostFrameCodec::maxLineBytes);
    const std::size_t portBytes = PortQueue::Limits{}.maxBytes;
    const std::size_t maxMembers = RecordText::kMaxMembers;
    const std::size_t maxValues = RecordText::kMaxValues;
    const std::size_t maxBytes = RecordText::kMaxBytes;
    const std::size_t frameEntries = HostFrameCodec::maxFrameEntries;
    const std::size_t frameValues = HostFrameCodec::maxFrameValues;
    const std::size_t maxMessage = PelmoraPlugin::kMaxMessageBytes;
    const auto action = [](std::function<Input()> f) { return [f](const QString&) { return f(); }; };
    if (shortRun) {
        return {
            {"nothing", action([] { return strokeWith({}); })},
            {"members_1k", action([] { return strokeWith(members(1000)); })},
            {"status_pages_1k", action([] { return status(1000); })},
            {"status_pages_101", action([=] { return status(maxPages + 1); })},
            {"clear_missing_1k", action([] { return clearMissing(1000); })},
            {"delete_missing_1k", action([] { return deleteMissing(1000); })},
            {"text_1k", action([] { return text(1000); })},
            {"empty_lists_10x1k", action([] { return strokeWith(emptyLists(10, 1000)); })},
            {"host_args_members_1k", action([] { return hostCall("Nothing", "", members(1000)); }), false},
            {"host_snapshot_bg_500", [](const QString& dir) { return snapshot(500, dir); }, false},
            {"modify_stack_all", action([] { return modifyAll(true); })},
        };
    }
    return {
        {"nothing", action([] { return strokeWith({}); })},
        // Members of one object, up to its limit and one past.
        {"members_10k", action([] { return strokeWith(members(10000)); })},
        {"members_100k", action([] { return strokeWith(members(100000)); })},
        // The action record holds five members of its own.
        {"members_at_limit", action([=] { return strokeWith(members(maxMembers - 5)); })},
        {"members_past_limit", action([=] { return strokeWith(members(maxMembers - 4)); })},
        // Pages a status names (the board makes no more than kMaxPages itself).
        {"status_pages_100", action([=] { return status(maxPages); })},
        {"status_pages_101", action([=] { return status(maxPages + 1); })},
        {"status_pages_10k", action([] { return status(10000); })},
        {"status_pages_100k", action([] { return status(100000); })},
        // Gid lists naming graphics that are not on the page.
        {"clear_missing_100k", action([] { return clearMissing(100000); })},
        {"delete_missing_100k", action([] { return deleteMissing(100000); })},
        // A text graphic's characters: at the limit and one past it.
        {"text_10k", action([] { return text(10000); })},
        {"text_at_limit", action([=] { return text(maxText); })},
        {"text_past_limit", action([=] { return text(maxText + 1); })},
        {"text_lines_at_limit", action([=] { return text(maxText, 50); })},
        // A stroke's points.
        {"stroke_points_at_limit", action([=] {
             return Input{Road::action, stroke("g_input", maxPoints)};
         })},
        {"stroke_points_past_limit", action([=] {
             return Input{Road::action, stroke("g_input", maxPoints + 1)};
         })},
        // Edits naming every stroke on the board.
        {"modify_stack_all", action([] { return modifyAll(true); })},
        {"modify_color_all", action([] { return modifyAll(false); })},
        {"transform_all", action([] {
             return editAll(7, R"("curWidth":3840,"curHeight":2160,"g_id_list":)" + boardGids() +
                                   R"(,"m_list":[1,0,0,1,0.01,0.02],"g_trans_type":0)");
         })},
        {"copy_all", action([] {
             return editAll(
                 9,
                 R"("curWidth":3840,"curHeight":2160,"offset_ratio_x":0.01,"offset_ratio_y":0.01,"g_cp":)" +
                     boardGids("_c_656565_1"));
         })},
        // One record naming one source (a stroke at the points limit) under many copy gids, and one
        // copy gid many times.
        {"copy_one_source_100k", action([=] {
             Input in = copyOf(maxList, [](std::size_t k) { return "g_big_c_" + std::to_string(k) + "_1"; });
             in.before.push_back(stroke("g_big", maxPoints));
             return in;
         })},
        {"copy_same_gid_100k", action([=] { return copyOf(maxList, [](std::size_t) { return "g_0_c_656565_1"; }); })},
        {"delete_all", action([] { return editAll(8, R"("g_del":)" + boardGids()); })},
        {"clear_all_then_undo", action([] { return clearAllThenUndo(); })},
        // The record reader: list length, text length, nesting, elements and bytes of a record.
        {"list_at_limit", action([=] { return strokeWith(emptyLists(1, maxList)); })},
        {"list_past_limit", action([=] { return strokeWith(emptyLists(1, maxList + 1)); })},
        {"record_text_past_limit",
         action([=] { return strokeWith(",\"s\":\"" + std::string(maxText + 1, 'x') + "\""); })},
        // The envelope and its action record are two of the levels.
        {"depth_at_limit", action([=] { return strokeWith(nested(maxDepth - 2)); })},
        {"depth_past_limit", action([=] { return strokeWith(nested(maxDepth - 1)); })},
        {"empty_lists_66x100k", action([] { return strokeWith(emptyLists(66, 100000)); })},
        {"empty_lists_64MB", action([] { return strokeWith(emptyLists(213, 100000)); })},
        {"values_at_limit", action([=] { return strokeOfValues(maxValues); })},
        {"values_past_limit", action([=] { return strokeOfValues(maxValues + 1); })},
        // A record's bytes, and the whole queue's budget (which a record once could fill).
        {"record_bytes_at_limit", action([=] { return paddedStroke(maxBytes); })},
        {"record_bytes_past_limit", action([=] { return paddedStroke(maxBytes + 1); })},
        {"record_bytes_under_port_limit", action([=] { return paddedStroke(portBytes - 4096); }), false},
        {"record_bytes_past_port_limit", action([=] { return paddedStroke(portBytes + 1); }), false},
        // The host: members of a call's args and of a command's message, a line's entries, its bytes.
        {"host_args_members_100k", action([] { return hostCall("Nothing", "", members(100000)); }), false},
        {"host_message_members_100k",
         action([] { return hostCall("tool_pen", "{\"color\":\"#000000\"" + members(100000) + "}"); }),
         false},
        {"host_empty_lists_under_line_limit",
         action([=] { return hostCall("Nothing", "", emptyLists(1, (maxLine - 256) / 3)); }), false},
        {"host_line_past_limit", action([=] { return hostLine(maxLine + 1); }), false},
        // A frame's limits: "type" and "message" are two of the args' members.
        {"host_args_members_at_limit",
         action([=] { return hostCall("Nothing", "", members(frameEntries - 2)); }), false},
        {"host_args_members_past_limit",
         action([=] { return hostCall("Nothing", "", members(frameEntries - 1)); }), false},
        {"host_list_at_limit", action([=] { return hostCall("Nothing", "", emptyLists(1, frameEntries)); }),
         false},
        {"host_list_past_limit",
         action([=] { return hostCall("Nothing", "", emptyLists(1, frameEntries + 1)); }), false},
        {"host_values_at_limit", action([=] { return hostCall("Nothing", "", frameOfValues(frameValues)); }),
         false},
        {"host_values_past_limit",
         action([=] { return hostCall("Nothing", "", frameOfValues(frameValues + 1)); }), false},
        {"host_text_under_line_limit", action([=] {
             return hostCall("Nothing", "", ",\"x\":\"" + std::string(maxLine - 256, 'x') + "\"");
         }),
         false},
        // A command's message, but a snapshot's.
        {"host_message_at_limit", action([=] {
             return hostCall("tool_pen",
                             R"({"color":"#000000","x":")" + std::string(maxMessage - 26, 'x') + "\"}");
         }),
         false},
        {"host_message_past_limit", action([=] {
             return hostCall("tool_pen",
                             R"({"color":"#000000","x":")" + std::string(maxMessage - 25, 'x') + "\"}");
         }),
         false},
        // A snapshot answers when its file is written: the export itself, then with a picture at
        // the pixel limit, and one past it.
        {"host_snapshot_plain", [](const QString& dir) { return snapshot(0, dir); }, false},
        {"host_snapshot_bg_2048", [](const QString& dir) { return snapshot(2048, dir); }, false},
        {"host_snapshot_bg_5600", [](const QString& dir) { return snapshot(5600, dir); }, false},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::TimedApplication application(argc, argv);
    // Writing the log out would be most of what is measured; its lines are counted.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {
        if (countingLines) ++logLines;
    });
    for (const Row& row : rows(bench::shortRun())) {
        benchmark::RegisterBenchmark(("BM_Live/" + row.name).c_str(), BM_Live, row.make)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (row.join) {
            benchmark::RegisterBenchmark(("BM_Join/" + row.name).c_str(), BM_Join, row.make)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
