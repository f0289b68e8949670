#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLibrary;

// The board's binding of the network library: every symbol is looked up once, in a fixed order,
// and a missing one makes the constructor throw, so the board stays local.
class MarsConnection {
public:
    // Maps a C symbol name to its address, or nullptr. Unit tests hand in a table of fakes.
    using Resolver = std::function<void*(const char* symbol)>;

    // Opens the library file (libraryFileName()).
    MarsConnection();
    explicit MarsConnection(const Resolver& resolve);
    ~MarsConnection();
    MarsConnection(const MarsConnection&) = delete;
    MarsConnection& operator=(const MarsConnection&) = delete;

    // TAVRIN_MARS_LIBRARY when set, else the platform's file name beside the program, in the
    // installed library folder (../lib/whiteboard from the program's), or on the library search path.
    [[nodiscard]] static QString libraryFileName();

    void (*setInfoModel)(const char*, const char*, int32_t, const char*, const char*, const char*) = nullptr;
    void (*setMoreInfo)(int32_t, int32_t) = nullptr;
    int32_t (*startMarsConnection)() = nullptr;
    void (*changeScreenSource)() = nullptr;
    void (*leaveWhiteboard)() = nullptr;
    void (*closeWhiteboard)() = nullptr;
    void (*endMarsConnection)() = nullptr;
    void (*setActionContentObserver)(void (*)(const char*, const char*)) = nullptr;
    void (*registerQuorPort)(int32_t) = nullptr;
    void (*initializeQuorApi)(void*) = nullptr;
    void (*onForeground)(int8_t) = nullptr;
    void (*onNetworkChange)() = nullptr;
    void (*makesureLonglinkConnected)() = nullptr;
    void (*sendAction4RemoteAsync)(const char*) = nullptr;
    void (*sendWBStatus4RemoteAsync)(const char*) = nullptr;
    void (*sendWBCanvasSizeAsync)(const char*) = nullptr;
    void (*sendLaserPenAsync)(const char*) = nullptr;

    int startConnection();
    void setInfo(const QString& nickName, const QString& veskNumber, int role, const QString& sessionId,
                 const QString& ownerVeskNumber, const QString& host);
    void registerPort(int32_t port);
    // Ends the session once; later sends are skipped, so nothing reaches the peers after leaving.
    void endConnection();
    [[nodiscard]] bool isEnded() const { return ended_; }

    void sendAction4Remote(const std::string& json);
    void sendWBStatus4Remote(const std::string& json);
    void sendWBCanvasSize(const std::string& json);
    void sendLaserPen(const std::string& json);

private:
    void bind(const Resolver& resolve);
    void sendText(void (*fn)(const char*), const std::string& json);

    std::unique_ptr<QLibrary> library_;
    bool ended_ = false;
};
