// What every transport's service does: it makes and holds one channel. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/handle.h"
#include "platform/net/ip_end_point.h"
#include "platform/net/memory_stream_pool.h"

namespace KCPNetwork {

class AChannel;

enum class NetworkProtocol { KCP = 0, TCP = 1, WebSocket = 2 };

/// A channel's callback may dispose the service, but must not destroy it.
class AService : public Platform::Object {
public:
    /// Null before the first connect.
    virtual std::shared_ptr<AChannel> GetChannel() const = 0;

    /// Makes the channel, which the caller then starts. An earlier one is let go of, not disposed.
    virtual std::shared_ptr<AChannel> ConnectChannel(const Platform::IPEndPoint& endPoint) = 0;
    virtual std::shared_ptr<AChannel> ConnectChannel(const std::string& address) = 0;

    /// Once a frame. Does nothing without a live channel.
    virtual void Update() = 0;
    virtual void Dispose() = 0;

protected:
    AService() = default;

    static std::shared_ptr<Platform::MemoryStreamPool> MakeStreamPool() {
        return std::make_shared<Platform::MemoryStreamPool>(Platform::MemoryStreamPool::Sizes{
            .block = 131072, .largeBufferMultiple = 1048576, .maximumBuffer = 134217728});
    }
};

}  // namespace KCPNetwork
