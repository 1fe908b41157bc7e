/*
 * Passes connect, read and error events on to the callbacks until the channel is disposed. Each
 * method that runs them first takes a reference to the channel, because a callback may let go of
 * the last one.
 */
#include "network/a_channel.h"

#include "platform/core/log.h"

using namespace Platform;

namespace KCPNetwork {

void AChannel::Dispose() {
    if (m_disposed) return;
    const auto self = KeepAlive();
    // Comes before the service is disposed, so a nested call to this method returns at the first
    // check.
    MarkDisposed();
    if (m_service) m_service->Dispose();
}

void AChannel::OnConnect(int code) {
    if (m_disposed) return;
    const auto self = KeepAlive();
    Log::Info("connect success");
    ConnectCallback(*this, code);
}

void AChannel::OnRead(MemoryStream& stream) {
    if (m_disposed) return;
    const auto self = KeepAlive();
    ReadCallback(stream);
}

void AChannel::OnError(int code) {
    if (m_disposed) return;
    const auto self = KeepAlive();
    // Stored first, so that the callback can already read it from the channel.
    Error = code;
    ErrorCallback(*this, code);
}

void AChannel::MarkDisposed() {
    m_disposed = true;
    ConnectCallback.Silence();
    ErrorCallback.Silence();
    ReadCallback.Silence();
}

bool AChannel::CheckCanSend() const {
    if (m_disposed) Log::Error("a packet was not sent: its channel is disposed");
    return !m_disposed;
}

}  // namespace KCPNetwork
