// Remote session members of the screen state: the session with the network library, what is sent
// to the peers, and the handling of what the library posts to the board's port.
#include <QScopedValueRollback>
#include <QWidget>
#include <exception>

#include "action/f_action.h"
#include "graphic/f_graphic_manager.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "mars/mars_port_reader.h"
#include "model/utils.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "platform/port_registry.h"
#include "platform/run_later.h"
#include "platform/wb_log.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status_state.h"
#include "utils/toast_utils.h"

namespace {

QString what(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

void FWhiteBoardStatusState::initMarsSession() {
    sessionJoiner = [this](const QString&) { initMarsConnect(); };
    sessionLeaver = [this] { endMarsConnect(); };
    sessionCloser = [this] { endMarsConnect(); };
    screenSourceSender = [this] { changeScreenSource(); };
    wbStatusSender = [this] { sendWBStatusDataAsync(); };
    actionSender = [this](const std::shared_ptr<FPage>&, const std::shared_ptr<FAction>& action, qint64 ts) {
        sendActionDataAsync(action, ts);
    };
    canvasSizeSender = [this](int width, int height) { sendWBCanvasSizeAsync(width, height, 1); };
    laserSender = [this](const std::string& json) { sendLaserData(json); };
    alertDismisser = [this] { dismissAlert(); };
    if (!remoteLaserSink)
        remoteLaserSink = [this](const std::string& json) { cursorController.addData(json); };

    // The remote saver and loader, each made at its first use.
    auto saver = [this]() -> FSimpleSaver4Remote& {
        if (!saver4Remote) saver4Remote = std::make_unique<FSimpleSaver4Remote>();
        return *saver4Remote;
    };
    auto loader = [this]() -> FSimpleLoader4Remote& {
        if (!loader4Remote) loader4Remote = std::make_unique<FSimpleLoader4Remote>();
        return *loader4Remote;
    };
    remoteRecords.saveAction4Remote = [saver](const std::shared_ptr<FAction>& action, qint64 ts) {
        return saver().saveAction4Remote(action, ts);
    };
    remoteRecords.saveWBStatus4Remote = [this, saver] { return saver().saveWBStatus4Remote(pageManager); };
    remoteRecords.saveWBCanvasSize4Remote = [saver](int w, int h, int type) {
        return saver().saveWBCanvasSize4Remote(w, h, type);
    };
    remoteRecords.loadDataForAsync = [this, loader](const ordered_json& envelope, bool live) {
        loader().loadDataForAsync(envelope, pageManager, live);
    };
    remoteRecords.loadDataForWBStatus = [this, loader](const ordered_json& status) {
        loader().loadDataForWBStatus(status, pageManager);
    };
    remoteRecords.loadDataFromServer = [loader](const ordered_json& status,
                                                const std::vector<ordered_json>& e) {
        loader().loadDataFromServer(status, e);
        return loader().fPageManager;
    };
    remoteRecords.loadIncrementDataFromServer = [this, loader](const ordered_json& status,
                                                               const std::vector<ordered_json>& e) {
        loader().loadIncrementDataFromServer(status, e, pageManager);
    };
    remoteRecords.beginHistory = [loader](const ordered_json& status, std::size_t envelopes) {
        loader().beginHistory(status, envelopes);
    };
    remoteRecords.applyHistoryEnvelope = [loader](const ordered_json& e) {
        loader().applyHistoryEnvelope(e);
    };
    remoteRecords.endHistory = [loader] {
        loader().endHistory();
        return loader().fPageManager;
    };
    remoteRecords.continuePendingWork = [loader](std::chrono::steady_clock::time_point deadline) {
        return loader().continuePendingWork(deadline);
    };
}

void FWhiteBoardStatusState::applyLiveRecord(const ordered_json& envelope) {
    if (!remoteRecords.loadDataForAsync) return;
    remoteRecords.loadDataForAsync(envelope, true);
    finishLiveRecord();
}

void FWhiteBoardStatusState::finishLiveRecord() {
    if (!remoteRecords.continuePendingWork) return;
    if (remoteRecords.continuePendingWork(std::chrono::steady_clock::now() + pageWork.sliceBudget())) return;
    // The rest of a long record (a copy of many graphics) goes on over the next slices, with the
    // page held as for a snapshot's paint.
    runPageWork([this](std::chrono::steady_clock::time_point deadline) {
        return !remoteRecords.continuePendingWork || remoteRecords.continuePendingWork(deadline);
    });
}

void FWhiteBoardStatusState::initMarsConnect() {
    try {
        // A port held for a join of the earlier session lets its messages go.
        if (const auto port = heldPort.lock()) port->release();
        heldPort.reset();
        // A second join without a leave: the earlier session ends first, so it sends nothing more.
        if (marsConnection && !isMarsSessionEnded) endMarsConnect();
        isMarsSessionEnded = false;
        // A library that cannot be opened leaves no connection behind: the board stays local.
        marsConnection.reset();
        marsConnection = marsConnectionFactory ? marsConnectionFactory() : std::make_unique<MarsConnection>();
        marsConnection->initializeQuorApi(const_cast<QuorApi*>(PortRegistry::api()));

        MarsPortTargets targets;
        targets.applyAction = [this](const ordered_json& envelope) { applyLiveRecord(envelope); };
        targets.applyStatus = [this](const ordered_json& status) {
            if (!remoteRecords.loadDataForWBStatus) return;
            {
                const QScopedValueRollback<bool> once(isApplyingStatus, true);
                remoteRecords.loadDataForWBStatus(status);
            }
            changeAutoColorByBgType();
        };
        targets.applyCanvasSize = [this](int width, int height) { setupScreenRadio(width, height); };
        targets.resetScreenSource = [this] { resetPageOnScreen(); };
        targets.laserSample = [this](const std::string& json) {
            if (remoteLaserSink) remoteLaserSink(json);
        };
        targets.applyFullHistory = [this](const ordered_json& status,
                                          const std::vector<ordered_json>& envelopes) {
            adoptFullHistory(status, envelopes);
        };
        targets.joinHistory = [this](std::unique_ptr<MarsHistoryFeed> feed) {
            joinHistoryInSlices(std::move(feed));
        };
        targets.applyIncrement = [this](const ordered_json& status,
                                        const std::vector<ordered_json>& envelopes) {
            if (!remoteRecords.loadIncrementDataFromServer) return;
            remoteRecords.loadIncrementDataFromServer(status, envelopes);
            onWhiteboardRedraw();
        };
        targets.hostCallback = [this](const QString& name, const QVariant& value) {
            // The session has dealt out what it holds; none at all when nothing was shared yet, and
            // then the board's own page becomes the session's.
            if (name == QLatin1String("dealDataSucCallback") && !hasBoardHistory)
                releaseHeldSends(nullptr, nullptr);
            sendHostCallback(name, value.typeId() == QMetaType::Bool ? ordered_json(value.toBool())
                                                                     : ordered_json(value.toString()));
        };
        targets.showConnectionToast = [this] {
            if (QWidget* context = screen ? screen : canvas) ToastUtils::showToast(context);
        };
        targets.showBanner = [this](const QString& text) { onSomeCallback(text); };
        targets.answerStatusRequest = [this] {
            const auto& data = GlobalDataManager::instance();
            sendWBCanvasSizeAsync(data.drawerWidth, data.drawerHeight, 0);
            sendWBStatusDataAsync();
        };
        targets.isInfiniteBoard = [] { return GlobalDataManager::instance().isInfinity; };
        targets.isOwner = [this] { return isOwner(); };
        marsPortDispatcher =
            std::make_unique<MarsPortDispatcher>(targets, connectionStatus, isRemoteLaserActive);

        // The port of an earlier join loses its receiver here; it leaves the table with it.
        if (receivePort != 0) PortRegistry::instance().close(receivePort);
        marsPortReceiver = std::make_unique<QObject>();
        // Big records are read on the library's thread that posts them.
        receivePort = PortRegistry::instance().open(
            marsPortReceiver.get(), [this](PortMessage& m) { handleMarsPortMessage(m); }, PortQueue::Limits(),
            MarsPortReader::readWhereCopied);
        marsConnection->registerPort(receivePort);

        const auto& user = userManager.currentUserInfo;
        if (user) {
            marsConnection->setInfo(user->nickName, user->veskNumber, FRoleTypes::indexOf(user->roleType),
                                    user->sessionId, user->ownerVeskNumber, marsHost);
        }
        marsConnection->setMoreInfo(200, GlobalDataManager::instance().isInfinity ? 1 : 0);

        marsConnection->startConnection();

        networkMonitor = networkMonitorFactory ? networkMonitorFactory() : std::make_unique<NetworkMonitor>();
        networkMonitor->onStatusChanged([this](const NetworkStatus& status) {
            try {
                onNetworkStatus(status);
            } catch (const std::exception& e) {
                WbLog::log(QStringLiteral("捕获到异常: ") + what(e));
            }
        });
        networkMonitor->start();
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("捕获到异常: ") + what(e));
    } catch (...) {
        WbLog::log(QStringLiteral("捕获到异常: unknown error"));
    }
}

void FWhiteBoardStatusState::endMarsConnect() {
    try {
        if (isMarsSessionEnded) return;  // a second end does nothing
        WbLog::log(QStringLiteral("开始关闭链接"));
        if (networkMonitor) networkMonitor->dispose();
        if (marsConnection) {
            if (isOwner())
                marsConnection->closeWhiteboard();
            else
                marsConnection->leaveWhiteboard();
            marsConnection->endConnection();
        }
        isMarsSessionEnded = marsConnection != nullptr;
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("关闭Mars链接异常:") + what(e));
    }
}

void FWhiteBoardStatusState::adoptFullHistory(const ordered_json& status,
                                              const std::vector<ordered_json>& envelopes) {
    if (!remoteRecords.loadDataFromServer) return;
    adoptHistory([&] { return remoteRecords.loadDataFromServer(status, envelopes); });
}

void FWhiteBoardStatusState::adoptHistory(const std::function<std::shared_ptr<FPageManager>()>& build) {
    const bool first = !hasBoardHistory;
    std::shared_ptr<FPage> offlinePage;
    if (first) {
        // A stroke still open ends on the board's own page, and its send joins the held ones.
        stopActiveGesture();
        sendWhatEnded();
        offlinePage = pageManager ? pageManager->getActivePage() : nullptr;
    }
    if (auto manager = build()) {
        onPageManagerChangedFromHistoryData(manager);
        if (first && offlinePage && currentPage) carryOverOfflineWork(offlinePage, currentPage);
    }
    if (first) releaseHeldSends(offlinePage, currentPage);
}

void FWhiteBoardStatusState::joinHistoryInSlices(std::unique_ptr<MarsHistoryFeed> feed) {
    if (!feed) return;
    if (!remoteRecords.beginHistory || !remoteRecords.applyHistoryEnvelope || !remoteRecords.endHistory) {
        if (feed->fetchType != MarsHistoryFeed::kFullHistory) {
            WbLog::log(QStringLiteral("---f history page without a piecewise loader, dropped"));
            return;
        }
        std::vector<ordered_json> envelopes;
        while (auto envelope = feed->next()) envelopes.push_back(std::move(*envelope));
        adoptFullHistory(feed->status, envelopes);
        return;
    }
    if (!historyJoin) {
        HistoryJoin::Steps steps;
        steps.begin = [this](const ordered_json& status, std::size_t envelopes) {
            remoteRecords.beginHistory(status, envelopes);
        };
        steps.apply = [this](const ordered_json& envelope) { remoteRecords.applyHistoryEnvelope(envelope); };
        steps.continueApply = [this](std::chrono::steady_clock::time_point deadline) {
            return !remoteRecords.continuePendingWork || remoteRecords.continuePendingWork(deadline);
        };
        steps.adopt = [this] {
            adoptHistory([this] {
                auto manager = remoteRecords.endHistory();
                const auto page = manager ? manager->getActivePage() : nullptr;
                if (whiteboardPainter && isWhiteboardReady() && page && page->graphicManager &&
                    page->graphicManager->drawingList.size() >= FWhiteBoardPainter::kMinGraphicsForSlices) {
                    whiteboardPainter->paintNextContentInSlices();
                }
                joinPaintClock.start();
                return manager;
            });
        };
        steps.paint = [this](std::chrono::steady_clock::time_point deadline) {
            if (!whiteboardPainter || !whiteboardPainter->isContentPending()) return true;
            if (!whiteboardPainter->isPaintingInSlices()) {
                // The swap's full paint has not come (no frame for a window that cannot paint):
                // whatever paints the page later paints it whole.
                if (joinPaintClock.elapsed() < kJoinPaintPatienceMs) return false;
                whiteboardPainter->paintNextContentInSlices(false);
                return true;
            }
            const bool done = whiteboardPainter->paintContentSlice(deadline);
            requestFrame();
            return done;
        };
        steps.finished = [this] { continueAfterJoin(); };
        historyJoin = std::make_unique<HistoryJoin>(std::move(steps));
    }
    if (!historyJoin->running()) {
        if (feed->fetchType != MarsHistoryFeed::kFullHistory && !feed->hasStatus) {
            // A later page of a history that already ended (cut short): no history to add it to.
            WbLog::log(QStringLiteral("---f history page without its history, dropped"));
            return;
        }
        holdPort();
        // The page a stroke would go on is about to be replaced by the history's.
        if (hasBoardHistory) {
            stopActiveGesture();
            sendWhatEnded();
        }
    }
    historyJoin->take(std::move(feed));
}

void FWhiteBoardStatusState::holdPort() {
    const auto port = PortRegistry::instance().find(receivePort);
    if (!port || port->isHeld()) return;
    portMessagesPassed = 0;
    heldPort = port;
    port->hold(
        [this](const PortMessage& m) {
            bool passes = false;
            if (isJoiningHistory()) {
                const auto type = MarsHistoryFeed::fetchTypeOf(m);
                passes =
                    type &&
                    (*type == MarsHistoryFeed::kHistoryPage || *type == MarsHistoryFeed::kLastHistoryPage) &&
                    historyJoin->wantsPages();
            } else if (!pageWork.running()) {
                // After the join or the work: the messages that came before the next waiting host
                // command.
                passes =
                    heldHostCommands.empty() || portMessagesPassed < heldHostCommands.front().portPosition;
            }
            if (passes) ++portMessagesPassed;
            // The message that comes just before a waiting command: the command follows it.
            if (passes && !isJoiningHistory() && !heldHostCommands.empty() &&
                portMessagesPassed == heldHostCommands.front().portPosition) {
                runLater(this, [this] { continueAfterJoin(); });
            }
            return passes;
        },
        [this] {
            // Outside the port's own turn: what runs now may hold or release the port.
            runLater(this, [this] {
                if (isJoiningHistory()) {
                    historyJoin->cutOff();
                } else {
                    continueAfterJoin();
                }
            });
        });
}

void FWhiteBoardStatusState::runPageWork(PageWork::Step step) {
    holdPort();
    pageWork.start(std::move(step));
}

void FWhiteBoardStatusState::finishPageWork() {
    // A held command let go by the work's end may start more work (the next snapshot): all of
    // it is done before the page may change.
    while (pageWork.running()) pageWork.finishNow();
}

void FWhiteBoardStatusState::holdHostCommand(const QString& type, const QString& message,
                                             const HostChannel::Responder& answer) {
    const auto port = heldPort.lock();
    const int64_t position = portMessagesPassed + (port ? int64_t(port->pending()) : 0);
    heldHostCommands.push_back({type, message, position, answer});
}

void FWhiteBoardStatusState::continueAfterJoin() {
    if (holdsPage()) return;
    // Host commands and port messages that waited go on in the order they came.
    while (!heldHostCommands.empty() && heldHostCommands.front().portPosition <= portMessagesPassed) {
        const HeldHostCommand command = heldHostCommands.front();
        heldHostCommands.erase(heldHostCommands.begin());
        // Each in its turn takes effect before the next: what the messages before it asked of the
        // painter is done, and so is what the command asks (a page reset) before the next message.
        const auto drainPainter = [this] {
            if (whiteboardPainter && whiteboardPainter->messageQueue)
                whiteboardPainter->messageQueue->drain();
        };
        drainPainter();
        onHostCommand(command.type, command.message, true, command.answer);
        drainPainter();
        if (holdsPage()) return;
    }
    const auto port = heldPort.lock();
    if (!port) {
        // The port is gone (a new session): nothing comes from it any more.
        const auto held = std::move(heldHostCommands);
        heldHostCommands.clear();
        for (const auto& command : held) onHostCommand(command.type, command.message, true, command.answer);
        return;
    }
    if (heldHostCommands.empty()) {
        heldPort.reset();
        port->release();
        return;
    }
    port->recheck();
}

void FWhiteBoardStatusState::releaseHeldSends(const std::shared_ptr<FPage>& from,
                                              const std::shared_ptr<FPage>& to) {
    hasBoardHistory = true;
    const auto held = std::move(heldActionSends);
    heldActionSends.clear();
    for (const HeldSend& send : held) {
        // Remote undos and redos never enter a history: they follow their page here.
        if (send.action && from && to && send.action->getPage() == from) send.action->page = to;
        sendActionDataAsync(send.action, send.timestampMs);
    }
}

void FWhiteBoardStatusState::sendActionDataAsync(const std::shared_ptr<FAction>& action, qint64 timestampMs) {
    if (marsConnection && !isMarsSessionEnded && !hasBoardHistory) {
        WbLog::log(QStringLiteral("---f no history yet, the action waits for it: ") +
                   (action ? action->id : QString()));
        heldActionSends.push_back({action, timestampMs});
        return;
    }
    if (!remoteRecords.saveAction4Remote) {
        WbLog::log(QStringLiteral("---f no remote saver, action not sent"));
        return;
    }
    const std::string text =
        Utils::convertComplexMapToJson(remoteRecords.saveAction4Remote(action, timestampMs));
    WbLog::log(QStringLiteral("打印一下 -> ") + QString::fromStdString(text));
    if (marsConnection && !isMarsSessionEnded) marsConnection->sendAction4Remote(text);
}

void FWhiteBoardStatusState::sendWBStatusDataAsync() {
    if (!remoteRecords.saveWBStatus4Remote) {
        WbLog::log(QStringLiteral("---f no remote saver, status not sent"));
        return;
    }
    const std::string text = Utils::convertComplexMapToJson(remoteRecords.saveWBStatus4Remote());
    WbLog::log(QStringLiteral("打印一下 ---> ") + QString::fromStdString(text));
    if (marsConnection && !isMarsSessionEnded) marsConnection->sendWBStatus4Remote(text);
}

void FWhiteBoardStatusState::sendWBCanvasSizeAsync(int width, int height, int type) {
    // The sender takes the size as its own whiteboard size first.
    setupScreenRadio(width, height);
    if (!remoteRecords.saveWBCanvasSize4Remote) {
        WbLog::log(QStringLiteral("---f no remote saver, canvas size not sent"));
        return;
    }
    const std::string text =
        Utils::convertComplexMapToJson(remoteRecords.saveWBCanvasSize4Remote(width, height, type));
    if (marsConnection && !isMarsSessionEnded) marsConnection->sendWBCanvasSize(text);
}

void FWhiteBoardStatusState::sendLaserData(const std::string& json) {
    if (marsConnection && !isMarsSessionEnded) marsConnection->sendLaserPen(json);
}

void FWhiteBoardStatusState::changeScreenSource() {
    if (marsConnection && !isMarsSessionEnded) marsConnection->changeScreenSource();
}

void FWhiteBoardStatusState::onSomeCallback(const QString& text) {
    alertMessage = AlertMessage::warning(text);
    showAlertBanner(alertMessage);
}

void FWhiteBoardStatusState::dismissAlert() {
    alertMessage.reset();
    showAlertBanner(alertMessage);
}

void FWhiteBoardStatusState::handleMarsPortMessage(PortMessage& message) {
    // An error ends the handling of this one message; the port goes on with the next.
    try {
        if (marsPortDispatcher) marsPortDispatcher->handle(message);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("Unhandled error in port message: ") + what(e));
    }
}

void FWhiteBoardStatusState::onNetworkStatus(const NetworkStatus& status) {
    WbLog::log(QStringLiteral("当前状态: ") + status.toString());
    if (lastNetworkStatus) {
        const bool sameKinds =
            NetworkMonitor::compareConnectivityLists(lastNetworkStatus->connectivity, status.connectivity);
        const bool live = marsConnection && !isMarsSessionEnded;
        if (sameKinds) {
            WbLog::log(QStringLiteral("连接类型相同"));
            if (status.hasInternet) {
                WbLog::log(QStringLiteral("实际连接变为true"));
                if (connectionStatus == ConnectionStatus::failed) {
                    WbLog::log(QStringLiteral("mars连接状态为断开,makesureLonglinkConnected"));
                    if (live) marsConnection->makesureLonglinkConnected();
                }
            } else {
                WbLog::log(QStringLiteral("实际连接变为false,onNetworkChange"));
                if (live) marsConnection->onNetworkChange();
            }
        } else if (lastNetworkStatus->hasInternet && status.hasInternet) {
            WbLog::log(QStringLiteral("连接类型不同,但实际连接状态都为true"));
        } else {
            WbLog::log(QStringLiteral("连接类型不同和实际连接都不同,onNetworkChange"));
            if (live) marsConnection->onNetworkChange();
        }
    }
    lastNetworkStatus = status;
}
