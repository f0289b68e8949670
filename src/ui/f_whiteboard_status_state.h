#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "action/f_clear_all_enum.h"
#include "gesture/pointer_event.h"
#include "graphic/f_shape_transparent_type.h"
#include "graphic/line_type.h"
#include "graphic/pen/pen_type.h"
#include "mars/connection_status.h"
#include "mars/mars_connection.h"
#include "mars/mars_port_dispatcher.h"
#include "model/f_user_manager.h"
#include "page/interface/f_on_page_listener.h"
#include "page/interface/page_manager_switch_listener.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "platform/json_qstring.h"
#include "platform/snapshot_writer.h"
#include "plugins/host_channel.h"
#include "ui/cursor_indicator/cursor_controller.h"
#include "ui/cursor_indicator/local_cursor_controller.h"
#include "ui/cursor_indicator/screen_cursor_state.h"
#include "ui/history_join.h"
#include "ui/page_work.h"
#include "ui/redraw_task_queue.h"
#include "ui/whiteboard_screen_interface.h"
#include "utils/alert_message.h"
#include "utils/network_monitor.h"
#include "utils/network_status.h"

class PortQueue;

class AlertBanner;
class CursorIndicator;
class QPainter;
class QWidget;
class FAction;
class FGestureDispatcher;
class FPage;
class FPageManager;
class FWhiteBoardPainter;
class HostChannel;
class PelmoraPlugin;
class PopupLayer;
class SelectedGraphicController;

// The state of the whiteboard screen, one per window: it owns the pages, the painter and the local
// user, fits the canvas into the window, routes the pointer to the local user's tools and paces the
// partial repaints. Its members come in groups, each group in a source file of its own; other
// groups reach the host, the remote session and the cursors only through the seams below, so the
// state works (and is tested) without them.
class FWhiteBoardStatusState : public QObject,
                               public WhiteboardScreenInterface,
                               public FOnPageListener,
                               public PageManagerSwitchListener {
    Q_OBJECT

public:
    // `arguments` is the command line without the program name.
    explicit FWhiteBoardStatusState(QStringList arguments, QObject* parent = nullptr);
    ~FWhiteBoardStatusState() override;
    FWhiteBoardStatusState(const FWhiteBoardStatusState&) = delete;
    FWhiteBoardStatusState& operator=(const FWhiteBoardStatusState&) = delete;

    // ---------------------------------------------------------------------------------------------
    // Screen state: fields, lifecycle, layout, pointer routing, redraw queue, window events
    // (f_whiteboard_status_state.cpp)

    // Every dispatcher registered with setGestureDispatcher, each once, never removed.
    std::vector<std::shared_ptr<FGestureDispatcher>> gestureDispatchers;
    std::shared_ptr<FPageManager> pageManager;
    PageManagerSwitchListener* pageManagerSwitchListener = nullptr;
    UserManager userManager;
    std::shared_ptr<FPage> currentPage;
    // The same object as `painter` once bound; none before.
    FWhiteBoardPainter* whiteboardPainter = nullptr;
    bool isToolActive = false;
    // True while any pointer is down on the canvas (see downPointers).
    bool isPointerDown = false;

    // Tool properties, written by the host's tool commands.
    LineType lineType = LineType::LINE;
    QColor lineColor = QColor::fromRgba(0xFFF44336);
    int lineStrokeWidth = 6;
    FShapeTransparentType transparentType = FShapeTransparentType::fullyTransparent;
    PenType penType = PenType::NORMALPEN;
    QColor penColor = QColor(0, 0, 0);
    int penStrokeWidth = 3;
    int markerStrokeWidth = 2;
    QColor markerColor = QColor::fromRgba(0xFF00BF50);
    int textFontSize = 20;
    QColor textColor = QColor(255, 255, 255);

    double boardAspectRatio = 16.0 / 9.0;
    // Logical pixels; zero until the first layout.
    QSizeF canvasSize{0, 0};
    std::unique_ptr<FWhiteBoardPainter> painter;
    // Whether the page background is the dark colour (told to the host).
    bool isDarkMode = true;
    bool isProcessingRedraw = false;

    // The redraw-task queue and the three repaint fields (redrawModel, shouldRedraw, shouldResize)
    // that the next paint consumes.
    RedrawTaskQueue redrawTasks;
    // More queued tasks than this are replaced by one full redraw.
    static constexpr std::size_t kMaxRedrawBacklog = 8;
    static constexpr int kFrameIntervalMs = 16;
    static constexpr int kEdgeExitUpDelayMs = 100;
    // A frame owed this long to a window that does not paint is painted off screen.
    static constexpr int kOwedFrameMs = 100;
    // The window size must rest this long before the canvas is re-fitted.
    static constexpr int kResizeSettleMs = 150;

    // Seams to the other groups; each is none until that group installs it.
    // Host callback: method name and message value.
    std::function<void(const QString& method, const ordered_json& message)> hostCallback;
    // Remote session: an ended action to the peers; the owner's canvas size; closing the session.
    std::function<void(const std::shared_ptr<FPage>&, const std::shared_ptr<FAction>&, qint64)> actionSender;
    std::function<void(int width, int height)> canvasSizeSender;
    std::function<void()> sessionCloser;
    // Cursors: show the tool cursor registered under a key; re-scale the peers' laser pointer.
    std::function<void(const QString& cursorKey)> toolCursorSetter;
    std::function<void(double width, double height)> laserRescaler;

    // The screen widget (window coordinates, size, repaints) and the canvas widget (the build
    // context handed to the gestures); both own or outlive this state.
    void attachWidgets(QWidget* screen, QWidget* canvas);
    [[nodiscard]] QWidget* canvasWidget() const { return canvas; }

    void initState();
    void dispose();

    void setupUserInfo(const QString& ownerVeskNumber, const QString& sessionId, const QString& nickName,
                       const QString& veskNumber, FRoleType role);
    // Appends the dispatcher unless registered, then attaches the page on screen to it.
    void setGestureDispatcher(const std::shared_ptr<FGestureDispatcher>& dispatcher);
    void setWhiteboardPainter(FWhiteBoardPainter* painter);
    [[nodiscard]] bool isWhiteboardReady() const;
    // The local user's dispatcher, or none.
    [[nodiscard]] std::shared_ptr<FGestureDispatcher> localDispatcher() const;
    void onWhiteboardRedraw();
    // A new shared whiteboard size (from the peers); sides outside 1 .. RecordRead::kMaxCanvasSide
    // are ignored.
    void setupScreenRadio(int width, int height);

    // The canvas size for a window of W x H: the board's aspect ratio fitted in, or the whole
    // window on an infinite board; zero for an empty window.
    [[nodiscard]] static QSizeF fitCanvas(double windowWidth, double windowHeight, double aspectRatio,
                                          bool infinite);
    // `fitted`, shrunk to the same shape when its layers would pass the memory budget (logged).
    [[nodiscard]] QSizeF withinMemoryBudget(const QSizeF& fitted) const;
    // The first layout: fits the canvas while it is still zero.
    void layoutIfNeeded();
    // The canvas widget's place in the window, centred.
    [[nodiscard]] QPointF canvasOrigin() const;

    // Pointer routing (window coordinates).
    void onPointerDown(const PointerEvent& event);
    void onPointerMove(const PointerEvent& event);
    void onPointerUp(const PointerEvent& event);
    // A lost pointer (touch cancel, lost grab) ends like an up at its last position.
    void onPointerCancel(const PointerEvent& event);

    // The canvas's paint event: the frame owed, if any, is painted into the screen picture, then
    // `region` of the picture is copied onto the canvas.
    void paintCanvas(QPainter& canvas, const QRegion& region);
    // Frames painted so far (tests and the benchmark read it).
    int framesPainted = 0;

    // Window events.
    void onWindowResize();
    void onWindowResized();
    void onWindowClose();

    // WhiteboardScreenInterface
    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const override { return pageManager; }
    [[nodiscard]] QSizeF getCanvasSize() const override { return canvasSize; }
    [[nodiscard]] QSizeF getWindowSize() const override;
    [[nodiscard]] double getDevicePixelRatio() const override;
    // Queues the task (setupRectList is the positional form of the same request).
    void postRepaint(RedrawTask task) override;
    void setupRedrawCallback() override;
    void allTransformBySizeChange(const QString& logText) override;
    void stopSelectionGestures() override;
    void clearRepaintFields() override;
    // Frames are painted into the screen picture, which keeps its pixels.
    [[nodiscard]] bool keepsFramePixels() const override { return screenPictureComplete; }

    // Asks for a paint that goes through the painter's resize step.
    void requestResizeFrame();
    // Sends a host callback through the seam (logged and dropped without a host).
    void sendHostCallback(const QString& method, const ordered_json& message);

    // ---------------------------------------------------------------------------------------------
    // Page members (f_whiteboard_status_page.cpp)

    void initPageManager();
    // Adopts a page manager built elsewhere (from the peers' history); the old one is released.
    void changePageManager(const std::shared_ptr<FPageManager>& newManager);
    void onPageManagerChangedFromHistoryData(const std::shared_ptr<FPageManager>& manager);
    // What was drawn on `from` before the board had any history moves onto `to`: its graphics over
    // the history's, its actions into the history (undone ones stay undone), then shown.
    void carryOverOfflineWork(const std::shared_ptr<FPage>& from, const std::shared_ptr<FPage>& to);
    // The path written, or none and why nothing was.
    using ExportDone = std::function<void(const std::optional<QString>& written, const QString& whyFailed)>;
    // Paints the page on screen as it is now, so that nothing done after this call shows in it, and
    // writes it as a PNG to the absolute `filePath` beside the GUI thread (over what `background`
    // makes there, stretched, in place of the page's background, when given); then sends
    // "snapShotSaveSucCallback" and calls `done` with the path. A big page is painted over several
    // slices (pageWork), with the page held still meanwhile. Nothing is written and no callback
    // sent when the path is refused or the write fails: `done` gets why (and the log says it), at
    // once when that is known before the paint. A PNG goes only where nothing is yet or over a
    // regular file, never under a path holding a NUL.
    void exportSinglePage(const QString& filePath, SnapshotWriter::Under background, ExportDone done);
    // The last step of exportSinglePage, once the page is painted.
    void writeSnapshot(QImage image, const QString& filePath, SnapshotWriter::Under background, ExportDone done);
    // Writes of exportSinglePage not yet reported.
    [[nodiscard]] int snapshotsBeingWritten() const { return snapshotWriter.pending(); }
    // Work on the page on screen over several slices (a big snapshot's paint, the rest of a peer's
    // long copy). While it runs the port hands out nothing and host commands wait, as during a
    // join; a gesture, a resize, a page swap or the board's end finishes it at once first. Then
    // what waited goes on in its order.
    PageWork pageWork{[this] { continueAfterJoin(); }};
    // Starts `step` as pageWork with the page held.
    void runPageWork(PageWork::Step step);
    // What pageWork has left, and whatever that lets start, done now.
    void finishPageWork();

    // The page on screen is emptied (a new screen source, the host's or a peer's), at once: the
    // work in progress of every dispatcher ends first, and what of the page has not reached the
    // session goes with it, so that every board is left with the same empty page and later input
    // finds it empty.
    void resetPageOnScreen();
    // Every registered dispatcher's active gesture ends its work in progress (`stop`).
    void stopEveryActiveGesture();

    void changeAutoColorByBgType();
    void setDefaultPageBgDrawable();
    void setPageBackgroundDrawable(int type);

    // FOnPageListener
    void onPageSelected(const std::shared_ptr<FPage>& oldPage,
                        const std::shared_ptr<FPage>& newPage) override;
    void onPageUndoEnable(const std::shared_ptr<FPage>& page, bool enabled) override;
    void onPageRedoEnable(const std::shared_ptr<FPage>& page, bool enabled) override;
    void onPageClearEnable(const std::shared_ptr<FPage>& page, bool enabled) override;
    // Goes to the remote session through actionSender; skipped without one.
    void sendActionDataAsync(const std::shared_ptr<FPage>& page, const std::shared_ptr<FAction>& action,
                             qint64 timestampMs) override;
    // PageManagerSwitchListener
    void onPageManagerChange() override;

    // ---------------------------------------------------------------------------------------------
    // Toolbar bridge members (f_whiteboard_status_toolbar.cpp)

    // The channel the program's states listen on; without one a state gets a channel that has no
    // host (its callbacks are dropped with a log). main() installs the local socket.
    static std::function<std::shared_ptr<HostChannel>()> hostChannelFactory;
    // Set before initState to drive the state from elsewhere (tests use an in-memory channel).
    std::shared_ptr<HostChannel> hostChannel;
    std::shared_ptr<PelmoraPlugin> pelmoraPlugin;
    // Runs for the host's "WindowResized" on an infinite board.
    std::function<void(double width, double height)> resizeCallback;
    // Server host of the session, replaced by "JoinWhiteBoard".
    QString marsHost;
    // Session hooks the remote-session group installs; none means no session, and nothing is sent.
    std::function<void(const QString& marsHost)> sessionJoiner;
    std::function<void()> sessionLeaver;
    std::function<void()> screenSourceSender;
    // The whiteboard status to the peers.
    std::function<void()> wbStatusSender;

    // Makes the plugin over `hostChannel` (or the factory's channel) and installs the command
    // handling; `onResize` serves "WindowResized".
    void setupCallback(std::function<void(double width, double height)> onResize);
    // One host command, in arrival order; a failure is logged and changes nothing more.
    // `held`: a command that waited for a join, now in its turn. `answer`, when given, is the host's
    // call still to be answered (a snapshot answers when it has been tried); it is answered once.
    void onHostCommand(const QString& type, const QString& message, bool held = false,
                       const HostChannel::Responder& answer = {});
    // "SnapShot": the page painted as it is now, then written beside the GUI thread; `answer` is
    // told when the file is written (after its callback), or why nothing was.
    void takeSnapShot(const QString& message, const HostChannel::Responder& answer);
    void initProps();

    void selectPenTool();
    void selectMarkerPenTool();
    void selectLineTool();
    void selectTextTool();
    void selectEraserTool();
    void selectSelectTool();
    void updatePenToolProps();
    void updateMarkerPenToolProps();
    void updateLineToolProps();
    void updateShapeToolProps();
    void updateTextToolProps();
    void stopActiveGesture();
    // Hands what the painter still holds for the peers (the actions just ended) to the session now.
    void sendWhatEnded();
    void finishTextGesture();
    void undo();
    void redo();
    // The local user's graphics by default; a host may name another reach.
    void clearAll(FClearAllEnum clearType = FClearAllEnum::selfType);

    // ---------------------------------------------------------------------------------------------
    // Remote session members (f_whiteboard_status_mars.cpp)

    std::unique_ptr<MarsConnection> marsConnection;
    int32_t receivePort = 0;
    std::optional<ConnectionStatus> connectionStatus;
    std::unique_ptr<NetworkMonitor> networkMonitor;
    std::optional<NetworkStatus> lastNetworkStatus;
    std::optional<AlertMessage> alertMessage;
    bool isRemoteLaserActive = false;
    // Set by endMarsConnect: nothing more goes to the library, while the port stays open for what
    // is already queued (the final status 99 among it).
    bool isMarsSessionEnded = false;
    // While a status is applied: a page switch inside it reports the background once, after it.
    bool isApplyingStatus = false;
    // Set by the first full history the board adopts (or the session's word that it has none to
    // give). Until then the board's page is its own, which no peer knows: the actions ended on it
    // wait (in order) and go out after that history, carried onto the page the history selects.
    bool hasBoardHistory = false;
    struct HeldSend {
        std::shared_ptr<FAction> action;
        qint64 timestampMs = 0;
    };
    std::vector<HeldSend> heldActionSends;

    // How the session gets its library binding and network monitor; tests hand in fakes.
    std::function<std::unique_ptr<MarsConnection>()> marsConnectionFactory;
    std::function<std::unique_ptr<NetworkMonitor>()> networkMonitorFactory;

    // The remote record codecs: each writes or applies one kind of peer record. A record whose
    // codec is not installed is skipped with a log.
    struct RemoteRecordCodecs {
        std::function<ordered_json(const std::shared_ptr<FAction>&, qint64 timestampMs)> saveAction4Remote;
        std::function<ordered_json()> saveWBStatus4Remote;
        std::function<ordered_json(int width, int height, int type)> saveWBCanvasSize4Remote;
        std::function<void(const ordered_json& envelope, bool live)> loadDataForAsync;
        std::function<void(const ordered_json& status)> loadDataForWBStatus;
        std::function<std::shared_ptr<FPageManager>(const ordered_json& status,
                                                    const std::vector<ordered_json>&)>
            loadDataFromServer;
        std::function<void(const ordered_json& status, const std::vector<ordered_json>&)>
            loadIncrementDataFromServer;
        // The full history a piece at a time (see FSimpleLoader4Remote::beginHistory); without them
        // a history goes whole to loadDataFromServer.
        std::function<void(const ordered_json& status, std::size_t envelopes)> beginHistory;
        std::function<void(const ordered_json& envelope)> applyHistoryEnvelope;
        std::function<std::shared_ptr<FPageManager>()> endHistory;
        // The rest of a record the calls above left partly applied, until about the deadline; true
        // when it is wholly applied (see FSimpleLoader4Remote::continuePendingWork).
        std::function<bool(std::chrono::steady_clock::time_point deadline)> continuePendingWork;
    } remoteRecords;
    // Made at their first use, after start-up has assigned the type ids the codecs register.
    std::unique_ptr<FSimpleSaver4Remote> saver4Remote;
    std::unique_ptr<FSimpleLoader4Remote> loader4Remote;
    // A peer's laser sample; the laser controller's addData unless a test replaces it.
    std::function<void(const std::string& json)> remoteLaserSink;

    // Installs the session hooks of the toolbar, page, window and cursor groups (from initState).
    void initMarsSession();
    void initMarsConnect();
    void endMarsConnect();
    // A peer's live action: applied, and its rest (a long copy) after it, over several slices as
    // pageWork when it takes longer than one.
    void applyLiveRecord(const ordered_json& envelope);
    void finishLiveRecord();
    void sendActionDataAsync(const std::shared_ptr<FAction>& action, qint64 timestampMs);
    // A full history from the library: adopted, with the work drawn before the first one carried
    // onto it and sent.
    void adoptFullHistory(const ordered_json& status, const std::vector<ordered_json>& envelopes);
    // The manager `build` gives adopted by the screen; on the first history, what was drawn before
    // it ends first, is carried onto its page and is sent.
    void adoptHistory(const std::function<std::shared_ptr<FPageManager>()>& build);
    // A full history, or a page of one, joined in slices (see HistoryJoin). From its first
    // delivery to its last frame, the port hands out nothing but the history's own later pages and
    // host commands wait (as during pageWork); local tools wait too once the board has had a
    // history before (the page
    // they would draw on is about to be replaced) and while the new page is painted.
    void joinHistoryInSlices(std::unique_ptr<MarsHistoryFeed> feed);
    [[nodiscard]] bool isJoiningHistory() const { return historyJoin && historyJoin->running(); }
    [[nodiscard]] bool joinHoldsInput() const { return isJoiningHistory() && hasBoardHistory; }
    std::unique_ptr<HistoryJoin> historyJoin;
    // Since the join's adoption; a page whose sliced paint never begins is left to a later paint.
    QElapsedTimer joinPaintClock;
    static constexpr int kJoinPaintPatienceMs = 2000;
    // Host commands that came during a join (or while what waited behind it is worked off), each
    // with the count of port messages that came before it since the port was held: they run
    // after the join, interleaved with the port's messages in the order both came.
    struct HeldHostCommand {
        QString type;
        QString message;
        int64_t portPosition = 0;
        HostChannel::Responder answer;
    };
    std::vector<HeldHostCommand> heldHostCommands;
    std::weak_ptr<PortQueue> heldPort;
    int64_t portMessagesPassed = 0;
    // From now on the port hands out nothing during a join or pageWork but what they let through,
    // and after them the messages up to the next waiting host command.
    void holdPort();
    void holdHostCommand(const QString& type, const QString& message, const HostChannel::Responder& answer = {});
    // After a join or pageWork: the host commands and port messages that waited, in their order;
    // the port opens again once none is left.
    void continueAfterJoin();
    [[nodiscard]] bool holdsPage() const { return isJoiningHistory() || pageWork.running(); }
    [[nodiscard]] bool holdsHostCommands() const { return holdsPage() || !heldHostCommands.empty(); }
    // The held actions go out, those of `from` (when given) re-filed on `to`; nothing waits after.
    void releaseHeldSends(const std::shared_ptr<FPage>& from, const std::shared_ptr<FPage>& to);
    void sendWBStatusDataAsync();
    void sendWBCanvasSizeAsync(int width, int height, int type);
    void sendLaserData(const std::string& json);
    void changeScreenSource();
    void onSomeCallback(const QString& text);
    void dismissAlert();
    // One message of the receive port (GUI thread).
    void handleMarsPortMessage(PortMessage& message);
    // Each status the network monitor emits.
    void onNetworkStatus(const NetworkStatus& status);

    // ---------------------------------------------------------------------------------------------
    // Cursor and laser members (f_whiteboard_status_cursor.cpp)

    LocalCursorController localCursorController;
    CursorController cursorController;
    // The tool cursor, laser mode and the local laser's tracking (currentCursor, isLaserMode,
    // isLocalLaserVisible, isCustomCursorShown, lastSentLaserPosition, laserSettleTimer).
    ScreenCursorState cursorState{localCursorController, cursorController};
    // Hands a laser record's JSON text to the remote session; none without a session.
    std::function<void(const std::string& json)> laserSender;
    // The banner's close button asks the remote session to dismiss its alert; without one the
    // banner just hides.
    std::function<void()> alertDismisser;

    // Installs the cursor seams, the canvas's mouse region, the banner and the laser-dot layer,
    // and starts the peers' laser pointer (from initState).
    void initCursors();
    void disposeCursors();
    // The tool cursor registered under the key ("select", "text", "eraser", "eraserD", "pen",
    // "shape").
    [[nodiscard]] QCursor toolCursor(const QString& key) const;
    void _updateCursorByDiy(const QCursor& cursor);
    void disableCustomCursor();
    void enableCustomCursor();
    void _updateCursor(const QCursor& cursor);
    void _handleCursorMovement(QPointF windowPoint, const QString& kind);
    void _sendRemoteData(QPointF windowPoint, const QString& kind);
    void _resetTracking();
    CursorIndicator* _buildCursorIndicator(QWidget* parent);
    // The canvas's mouse region: "Enter", "Exit" and hover "Move" (window coordinates).
    void onCanvasMouseRegion(const QString& kind, QPointF windowPoint);
    // Shows the warning banner with the message, or hides it.
    void showAlertBanner(const std::optional<AlertMessage>& message);
    [[nodiscard]] AlertBanner* alertBannerWidget() const { return alertBanner; }
    [[nodiscard]] CursorIndicator* cursorIndicatorWidget() const { return cursorIndicator; }

    // ---------------------------------------------------------------------------------------------
    // Selected-graphic popup members (f_whiteboard_status_popups.cpp)

    // The controller of the floating toolbar and colour popups of a selection.
    std::unique_ptr<SelectedGraphicController> selectedGraphicController;
    // The three popup layers, above every other layer: toolbar, colour panel, colour wheel.
    PopupLayer* toolbarLayer = nullptr;
    PopupLayer* colorPanelLayer = nullptr;
    PopupLayer* colorWheelLayer = nullptr;

    // Hands the layer keys to the controller after the next frame (once the layers are mounted).
    void didChangeDependencies();
    // Makes the layers over the screen widget and has them follow the controller's states.
    void buildPopupLayers();

signals:
    // After each painted frame of the canvas.
    void framePainted();

private:
    struct PointerTrack {
        QPointF lastPosition;
        qint64 timeStamp = 0;
        // Bumped to cancel a pending synthetic up (a newer down or up of the pointer).
        int generation = 0;
        bool exitUpPending = false;
        PointerEvent exitUp;
    };

    void routeToDispatcher(const PointerEvent& event, bool withContext);
    void onEdgeExit(const PointerEvent& event);
    void fireExitUp(int pointer);
    void afterActiveToolUp();
    void _processRedrawQueue();
    void onFrameTick();
    // Makes the canvas paint the repaint fields: a widget update, or an off-screen paint while the
    // canvas cannot paint (so the layer work of the step still happens).
    void requestFrame();
    void paintOffscreen();
    // Paints the frame owed (if any) into the screen picture; returns the canvas area it repainted.
    QRegion paintScreenPicture();
    // The bookkeeping after each paint, on screen or off.
    void afterPaint();
    void recenterCanvas();
    [[nodiscard]] bool isOwner() const;

    std::vector<std::pair<int, int>> popupWatches;  // (state index, watch id)
    void unwatchPopups();

    QStringList arguments;
    QWidget* screen = nullptr;
    QWidget* canvas = nullptr;
    QTimer frameTimer;
    QTimer resizeSettleTimer;
    // Encodes and writes the snapshots; the way out waits for it a while.
    SnapshotWriter snapshotWriter;
    QElapsedTimer pendingFrameClock;
    bool offscreenFrameQueued = false;
    // What the canvas shows, as of the last frame. Frames repaint only their area of it and the
    // canvas's paint events copy from it, so a frame costs its area, not the window, and whatever
    // asks the canvas to paint (an expose, a move, a grab) gets the same pixels.
    QImage screenPicture;
    // Painted whole at least once since it was made at the canvas size.
    bool screenPictureComplete = false;
    // A frame was asked for and not painted yet.
    bool frameOwed = false;
    // Children of the screen widget (owned by it).
    AlertBanner* alertBanner = nullptr;
    CursorIndicator* cursorIndicator = nullptr;
    std::map<int, PointerTrack> downPointers;
    std::map<int, PointerTrack> exitedPointers;
    std::unique_ptr<MarsPortDispatcher> marsPortDispatcher;
    // Receives the port's messages on the GUI thread; its end closes the port.
    std::unique_ptr<QObject> marsPortReceiver;
};
