/*
 * Records what a connection does with a table of C functions, in process-wide state that tests
 * read back. The connection asks the closure from resolver() for each symbol and gets a pointer
 * out of table(); calling through that pointer appends an entry to the call log. The port and API
 * pointer handed over on the way are kept, so a test can post events back through them. State
 * carries over from one test to the next, so reset() belongs before the connection starts: run
 * later, it would also drop the port and API.
 */
#include "fake_mars_library.h"

#include <map>

namespace fakemars {
namespace {

std::vector<Call> g_calls;
std::vector<std::string> g_lookups;
// Borrowed, not copied: the caller's table has to outlive every use through api().
const QuorApi* g_api = nullptr;
int32_t g_port = 0;

void record(const char* name, std::vector<std::string> args = {}) { g_calls.push_back({name, std::move(args)}); }
// Building a std::string from a null pointer is undefined, so null is logged as "<null>", which
// also keeps it distinct from an empty text.
std::string text(const char* s) { return s ? s : "<null>"; }

void fSetInfoModel(const char* a, const char* b, int32_t role, const char* c, const char* d, const char* e) {
    record("setInfoModel", {text(a), text(b), std::to_string(role), text(c), text(d), text(e)});
}
void fSetMoreInfo(int32_t a, int32_t b) { record("setMoreInfo", {std::to_string(a), std::to_string(b)}); }
int32_t fStart() {
    record("startMarsConnection");
    return 0;
}
void fChangeScreenSource() { record("changeScreenSource"); }
void fLeave() { record("leaveWhiteboard"); }
void fClose() { record("closeWhiteboard"); }
void fEnd() { record("endMarsConnection"); }
// The callback is dropped, so nothing here ever calls it.
void fObserver(void (*)(const char*, const char*)) { record("setActionContentObserver"); }
void fRegisterPort(int32_t port) {
    g_port = port;
    record("register_quor_port", {std::to_string(port)});
}
void fInitApi(void* api) {
    g_api = static_cast<const QuorApi*>(api);
    record("initialize_quor_api");
}
// The argument is not logged; a test sees only that the call happened.
void fForeground(int8_t) { record("onForeground"); }
void fNetworkChange() { record("onNetworkChange"); }
void fMakesure() { record("makesureLonglinkConnected"); }
void fSendAction(const char* json) { record("sendAction4RemoteAsync", {text(json)}); }
void fSendStatus(const char* json) { record("sendWBStatus4RemoteAsync", {text(json)}); }
void fSendSize(const char* json) { record("sendWBCanvasSizeAsync", {text(json)}); }
void fSendLaser(const char* json) { record("sendLaserPenAsync", {text(json)}); }

const std::map<std::string, void*>& table() {
    // The casts erase the signatures, so a caller must cast back to the exact type. Each key
    // equals the name its function records, which lets lookups() and callNames() be compared
    // directly.
    static const std::map<std::string, void*> t{
        {"setInfoModel", reinterpret_cast<void*>(&fSetInfoModel)},
        {"setMoreInfo", reinterpret_cast<void*>(&fSetMoreInfo)},
        {"startMarsConnection", reinterpret_cast<void*>(&fStart)},
        {"changeScreenSource", reinterpret_cast<void*>(&fChangeScreenSource)},
        {"leaveWhiteboard", reinterpret_cast<void*>(&fLeave)},
        {"closeWhiteboard", reinterpret_cast<void*>(&fClose)},
        {"endMarsConnection", reinterpret_cast<void*>(&fEnd)},
        {"setActionContentObserver", reinterpret_cast<void*>(&fObserver)},
        {"register_quor_port", reinterpret_cast<void*>(&fRegisterPort)},
        {"initialize_quor_api", reinterpret_cast<void*>(&fInitApi)},
        {"onForeground", reinterpret_cast<void*>(&fForeground)},
        {"onNetworkChange", reinterpret_cast<void*>(&fNetworkChange)},
        {"makesureLonglinkConnected", reinterpret_cast<void*>(&fMakesure)},
        {"sendAction4RemoteAsync", reinterpret_cast<void*>(&fSendAction)},
        {"sendWBStatus4RemoteAsync", reinterpret_cast<void*>(&fSendStatus)},
        {"sendWBCanvasSizeAsync", reinterpret_cast<void*>(&fSendSize)},
        {"sendLaserPenAsync", reinterpret_cast<void*>(&fSendLaser)},
    };
    return t;
}

}  // namespace

void reset() {
    g_calls.clear();
    g_lookups.clear();
    g_api = nullptr;
    g_port = 0;
}

const std::vector<Call>& calls() { return g_calls; }

std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const Call& c : g_calls) names.push_back(c.name);
    return names;
}

const std::vector<std::string>& lookups() { return g_lookups; }

MarsConnection::Resolver resolver(std::set<std::string> missing) {
    return [missing](const char* symbol) -> void* {
        // Noted before the checks, so a symbol that resolves to null is listed too: with missing =
        // {"onForeground"}, it appears in lookups() yet yields nullptr.
        g_lookups.emplace_back(symbol);
        if (missing.count(symbol)) return nullptr;
        auto it = table().find(symbol);
        return it == table().end() ? nullptr : it->second;
    };
}

const QuorApi* api() { return g_api; }
int32_t port() { return g_port; }

}  // namespace fakemars
