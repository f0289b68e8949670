#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "parser/page/f_simple_page_loader.h"
#include "parser/page/pageManager/f_page_manager_loader.h"

class FActionCopy;
class FPageManager;

// Applies what the peers send: the full history on joining (a new page manager, which the screen
// adopts), the increment after a reconnection, whiteboard status records and live action
// envelopes. A malformed envelope or page entry is logged and skipped; it never costs the others.
class FSimpleLoader4Remote : public FSimplePageLoader {
public:
    FSimpleLoader4Remote();

    // Built by the last full history.
    std::shared_ptr<FPageManager> fPageManager;
    // "ts" of the newest status record applied; -1 before any.
    qint64 latestStatusTs = -1;
    FPageManagerLoader fPageManagerLoader;

    // Full history: releases the current manager and builds fPageManager from the status record
    // and the envelopes. The result always has at least one page.
    void loadDataFromServer(const ordered_json& status, const std::vector<ordered_json>& envelopes);
    // The same full history over several calls, so that a long one can be read and applied a piece
    // at a time: the status first (fPageManager is then the new manager, with its pages), then each
    // envelope in order, then the end. Nothing else may use the loader in between. `envelopes`, the
    // count the delivery carries, lets each page make room for its share at once.
    void beginHistory(const ordered_json& status, std::size_t envelopes = 0);
    void applyHistoryEnvelope(const ordered_json& envelope);
    void endHistory();
    // Reconnect increment: the status record (if newer), then every envelope, on the given manager.
    void loadIncrementDataFromServer(const ordered_json& status, const std::vector<ordered_json>& envelopes,
                                     const std::shared_ptr<FPageManager>& manager);
    // One status record, applied when its time stamp is newer than the last one applied.
    void loadDataForWBStatus(const ordered_json& status, const std::shared_ptr<FPageManager>& manager);
    // One action envelope; `live` for an action as it happens, false within an increment.
    void loadDataForAsync(const ordered_json& envelope, const std::shared_ptr<FPageManager>& manager,
                          bool live);

    // A long copy record (more copies than FActionCopyLoader::kCopiesFiledAtOnce) is applied over
    // several calls: after loadDataForAsync or applyHistoryEnvelope returns, its action may be in
    // the history with only some of its copies filed. The caller continues it before anything else
    // changes the board (what asks the loader for more first finishes it at once, logged). The
    // whole-history and increment calls finish each record themselves.
    [[nodiscard]] bool hasPendingWork() const;
    // Files the pending record's copies, in order, until about the deadline; true when the record
    // is wholly applied. Live, its drawer step is posted then, once, as for a record applied whole.
    bool continuePendingWork(std::chrono::steady_clock::time_point deadline);

    // The whiteboard size of a canvas-size record, or none (logged) when a side is missing, not a
    // number, not positive or beyond 100000.
    [[nodiscard]] static std::optional<QSize> readCanvasSize(const ordered_json& record);

private:
    enum class Road { live, increment, history };
    // The shared steps of one envelope on a known page; raises on a malformed record.
    void applyEnvelope(const ordered_json& envelope, const FPagePtr& page, Road road, const char* where);
    [[nodiscard]] FPagePtr pageOfEnvelope(const ordered_json& envelope,
                                          const std::shared_ptr<FPageManager>& manager,
                                          const char* where) const;
    // The ids a status lists, in order (each once, at its first place), and the last entry of each
    // id; the collection stops one id past the page limit.
    struct ListedPages {
        std::vector<QString> ids;
        QHash<QString, const ordered_json*> entries;
    };
    [[nodiscard]] static ListedPages listedPages(const ordered_json& status);
    void applyStatus(const ListedPages& listed, const ordered_json& status,
                     const std::shared_ptr<FPageManager>& manager);

    // The copy being filed by continuePendingWork, and whether its drawer step follows (live).
    std::shared_ptr<FActionCopy> pendingCopy;
    bool pendingCopyPosts = false;
    // Before the loader does anything else: what is pending is finished first, so records apply in
    // their order.
    void finishPendingWork(const char* where);

    // The full history being applied: whether its status record was empty (every envelope then goes
    // to the first page) and its time stamp.
    bool historyStatusEmpty = false;
    qint64 historyTs = 0;
};
