#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/port_queue.h"
#include "quor_api.h"

// Process-wide table of receive ports (ids 1, 2, ...) behind the C entry points handed to the
// network library. Posting copies everything, history texts included, before it returns.
class PortRegistry {
public:
    static PortRegistry& instance();

    // Opens a port whose messages reach `handler` on `receiver`'s thread, each passed to `reader`
    // on the posting thread first. The port closes when `receiver` is destroyed or close() is
    // called.
    [[nodiscard]] int32_t open(QObject* receiver, PortQueue::Handler handler,
                               PortQueue::Limits limits = PortQueue::Limits(), PortQueue::Reader reader = nullptr);
    void close(int32_t id);
    [[nodiscard]] std::shared_ptr<PortQueue> find(int32_t id) const;

    // The table handed to initialize_quor_api; lives as long as the process.
    [[nodiscard]] static const QuorApi* api();

    // Bodies of the C entry points.
    int32_t postEvent(int32_t port, const char* kind, const char* json, int32_t flag);
    int32_t postStatus(int32_t port, int64_t code);
    int32_t postBytes(int32_t port, const uint8_t* data, int64_t length);

    // Largest number of texts a history record may announce.
    static constexpr int64_t kMaxSyncCount = int64_t(1) << 24;

private:
    PortRegistry() = default;

    mutable std::mutex mutex_;
    std::map<int32_t, std::shared_ptr<PortQueue>> ports_;
    int32_t nextId_ = 1;
};
