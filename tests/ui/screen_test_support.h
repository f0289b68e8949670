#pragma once

#include <QPointF>
#include <QStringList>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "gesture/f_gesture.h"
#include "gesture/f_gesture_dispatcher.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "support/test_support.h"
#include "message/queue/f_simple_message_queue.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"

namespace screentest {

// A tool that keeps every event it is handed.
class RecordingGesture : public FGesture {
public:
    struct Seen {
        PointerEvent event;
        bool withContext;
    };
    std::vector<Seen> seen;
    int stops = 0;

    bool onTouchEvent(const PointerEvent& event, QObject* context) override {
        seen.push_back({event, context != nullptr});
        return true;
    }
    void stop() override {
        ++stops;
        FGesture::stop();
    }
};

inline PointerEvent pointer(PointerEvent::Kind kind, double x, double y, int id = 0, qint64 t = 0) {
    PointerEvent e;
    e.kind = kind;
    e.position = QPointF(x, y);
    e.pointer = id;
    e.timeStamp = t;
    return e;
}

// A real screen window on the offscreen platform, shown at a given size, with the painter's queue
// reading and the first (resize) frame painted.
struct ScreenRig {
    std::unique_ptr<FWhiteboardStatus> window;

    explicit ScreenRig(QSize size = QSize(800, 500), bool infinite = false, QStringList args = {}) {
        GlobalDataManager::resetForTest();
        GlobalDataManager::instance().isInfinity = infinite;
        window = std::make_unique<FWhiteboardStatus>(args);
        window->resize(size);
        window->show();
        testsupport::waitUntil([&] { return state().isWhiteboardReady() && state().framesPainted > 0; });
    }

    FWhiteBoardStatusState& state() const { return window->state(); }

    // Tool index `index` of the local dispatcher becomes a recording gesture, active.
    std::shared_ptr<RecordingGesture> recordingTool(int index = 3) {
        auto dispatcher = state().localDispatcher();
        std::shared_ptr<RecordingGesture> chosen;
        for (int i = static_cast<int>(dispatcher->gestures.size()); i <= index; ++i) {
            auto g = std::make_shared<RecordingGesture>();
            dispatcher->addGesture(g);
        }
        dispatcher->setActiveGesture(index);
        state().isToolActive = true;
        return std::static_pointer_cast<RecordingGesture>(dispatcher->gestures[static_cast<size_t>(index)]);
    }

    // Waits for the painter to have applied the current canvas size and handled its messages.
    bool settled() const {
        return testsupport::waitUntil([&] {
            auto* p = state().whiteboardPainter;
            if (p && p->messageQueue) p->messageQueue->drain();  // without waiting for its pause
            if (p && p->messageQueue && !p->messageQueue->queue.empty()) return false;
            const auto& d = GlobalDataManager::instance();
            return d.drawerWidth == static_cast<int>(state().canvasSize.width()) &&
                   d.drawerHeight == static_cast<int>(state().canvasSize.height()) &&
                   !state().redrawTasks.framePending();
        });
    }
};

// What a snapshot of the page on screen ended with, once its file is written or refused: the path
// written (none when nothing was) and why not.
struct Exported {
    std::optional<QString> written;
    QString why;
    bool answered = false;
};
inline Exported exported(FWhiteBoardStatusState& s, const QString& path,
                         std::optional<QImage> background = std::nullopt) {
    auto result = std::make_shared<Exported>();
    SnapshotWriter::Under under;
    if (background) under = [picture = *background](SnapshotWriter::Outcome&) { return picture; };
    s.exportSinglePage(path, std::move(under), [result](const std::optional<QString>& written, const QString& why) {
        *result = {written, why, true};
    });
    testsupport::waitUntil([&] { return result->answered; });
    return *result;
}

}  // namespace screentest
