#pragma once

#include <memory>

class FAction;

// A message for the painter: a type id of KIVDrawerMessageType, a remote flag and a typed payload.
// Each kind has its own typed getData(); getAction() gives the action a message is about, if any.
class KIVDrawerMessage {
public:
    virtual ~KIVDrawerMessage() = default;

    int messageType = 0;
    // Set by the sender when the message stems from a peer's action.
    bool isRemote = false;

    // The action the message carries (the first one of a list), or none.
    [[nodiscard]] virtual std::shared_ptr<FAction> getAction() const;

    // Whether `other`, posted after this message, may be merged into it while this one waits.
    [[nodiscard]] virtual bool isSameMessage(const KIVDrawerMessage& other) const = 0;

    // Merges `other` where the queue has no rule of its own: this message stands for both.
    virtual void combine(const KIVDrawerMessage& other);

protected:
    KIVDrawerMessage() = default;
    explicit KIVDrawerMessage(int type) : messageType(type) {}
};

using KIVDrawerMessagePtr = std::shared_ptr<KIVDrawerMessage>;
