#include "mars/mars_connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <exception>
#include <stdexcept>

#include "platform/wb_log.h"

namespace {

#ifdef Q_OS_WIN
constexpr const char* kLibraryFile = "libTavrinMars.dll";
#else
constexpr const char* kLibraryFile = "libTavrinMars.so";
#endif

template <typename Fn>
void resolveInto(const MarsConnection::Resolver& resolve, const char* symbol, Fn& field) {
    void* address = resolve(symbol);
    if (!address) throw std::runtime_error(std::string("symbol not found in the network library: ") + symbol);
    field = reinterpret_cast<Fn>(address);
}

void logFailure(const char* what) { WbLog::log(QStringLiteral("An error occurred: ") + QString::fromUtf8(what)); }

}  // namespace

QString MarsConnection::libraryFileName() {
    const QString overridden = qEnvironmentVariable("TAVRIN_MARS_LIBRARY");
    if (!overridden.isEmpty()) return overridden;
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        const QString beside = here + QLatin1String(kLibraryFile);
        if (QFileInfo::exists(beside)) return beside;
#ifdef WB_MARS_INSTALL_DIR
        // Installed: the library's folder lies at a fixed place from the program's.
        const QString installed =
            here + QStringLiteral(WB_MARS_INSTALL_DIR "/") + QLatin1String(kLibraryFile);
        if (QFileInfo::exists(installed)) return QFileInfo(installed).canonicalFilePath();
#endif
    }
    return QString::fromLatin1(kLibraryFile);
}

MarsConnection::MarsConnection() {
    library_ = std::make_unique<QLibrary>(libraryFileName());
    // Unloading a library whose threads may still run would crash the process at exit.
    library_->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library_->load())
        throw std::runtime_error("cannot open the network library: " + library_->errorString().toStdString());
    QLibrary* library = library_.get();
    bind([library](const char* symbol) { return reinterpret_cast<void*>(library->resolve(symbol)); });
}

MarsConnection::MarsConnection(const Resolver& resolve) { bind(resolve); }

MarsConnection::~MarsConnection() = default;

void MarsConnection::bind(const Resolver& resolve) {
    resolveInto(resolve, "setInfoModel", setInfoModel);
    resolveInto(resolve, "setMoreInfo", setMoreInfo);
    resolveInto(resolve, "startMarsConnection", startMarsConnection);
    resolveInto(resolve, "changeScreenSource", changeScreenSource);
    resolveInto(resolve, "leaveWhiteboard", leaveWhiteboard);
    resolveInto(resolve, "closeWhiteboard", closeWhiteboard);
    resolveInto(resolve, "endMarsConnection", endMarsConnection);
    resolveInto(resolve, "setActionContentObserver", setActionContentObserver);
    resolveInto(resolve, "register_quor_port", registerQuorPort);
    resolveInto(resolve, "initialize_quor_api", initializeQuorApi);
    resolveInto(resolve, "onForeground", onForeground);
    resolveInto(resolve, "onNetworkChange", onNetworkChange);
    resolveInto(resolve, "makesureLonglinkConnected", makesureLonglinkConnected);
    resolveInto(resolve, "sendAction4RemoteAsync", sendAction4RemoteAsync);
    resolveInto(resolve, "sendWBStatus4RemoteAsync", sendWBStatus4RemoteAsync);
    resolveInto(resolve, "sendWBCanvasSizeAsync", sendWBCanvasSizeAsync);
    resolveInto(resolve, "sendLaserPenAsync", sendLaserPenAsync);
}

int MarsConnection::startConnection() { return startMarsConnection(); }

void MarsConnection::setInfo(const QString& nickName, const QString& veskNumber, int role, const QString& sessionId,
                             const QString& ownerVeskNumber, const QString& host) {
    try {
        // Each text lives for this one call; the library copies what it keeps.
        const QByteArray nick = nickName.toUtf8();
        const QByteArray number = veskNumber.toUtf8();
        const QByteArray session = sessionId.toUtf8();
        const QByteArray owner = ownerVeskNumber.toUtf8();
        const QByteArray server = host.toUtf8();
        setInfoModel(nick.constData(), number.constData(), role, session.constData(), owner.constData(),
                     server.constData());
    } catch (const std::exception& e) {
        logFailure(e.what());
    } catch (...) {
        logFailure("unknown error");
    }
}

void MarsConnection::registerPort(int32_t port) { registerQuorPort(port); }

void MarsConnection::endConnection() {
    if (ended_) return;
    ended_ = true;
    endMarsConnection();
}

void MarsConnection::sendText(void (*fn)(const char*), const std::string& json) {
    if (ended_) {
        WbLog::log(QStringLiteral("Session ended, record not sent"));
        return;
    }
    try {
        const std::string text(json);
        fn(text.c_str());
    } catch (const std::exception& e) {
        logFailure(e.what());
    } catch (...) {
        logFailure("unknown error");
    }
}

void MarsConnection::sendAction4Remote(const std::string& json) { sendText(sendAction4RemoteAsync, json); }
void MarsConnection::sendWBStatus4Remote(const std::string& json) { sendText(sendWBStatus4RemoteAsync, json); }
void MarsConnection::sendWBCanvasSize(const std::string& json) { sendText(sendWBCanvasSizeAsync, json); }
void MarsConnection::sendLaserPen(const std::string& json) { sendText(sendLaserPenAsync, json); }
