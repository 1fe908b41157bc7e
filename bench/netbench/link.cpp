/*
 * Picks a service by the transport's name, opens one channel on it and starts it. Pump then
 * advances the service, the synchronization context and, for ws, a scratch engine, so the caller
 * has to keep calling it.
 */
#include "link.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "network/kcp/k_service.h"
#include "network/tcp/one_thread_synchronization_context.h"
#include "network/tcp/t_service.h"
#include "network/web_socket/w_service.h"
#include "platform/engine/engine.h"

using namespace KCPNetwork;
using namespace Platform;

/// The frames that drive a WebSocket.
class Link::ScratchEngine {
public:
    ScratchEngine() {
        std::string folder = std::filesystem::temp_directory_path() / "orvi-netbench-XXXXXX";
        // mkdtemp writes the real name over the X's in place, so folder then names the directory
        // made.
        if (!mkdtemp(folder.data())) throw std::system_error(errno, std::generic_category(), folder);
        m_engine.emplace(EngineOptions{.appFolder = folder, .dataFolder = folder});
        // An engine wants a data folder, but nothing is stored; this way none is left behind.
        std::filesystem::remove_all(folder);
    }

    void Step() { m_engine->Step(); }

private:
    std::optional<Engine> m_engine;
};

Link::Link(const std::string& transport, const std::string& address) {
    if (transport == "kcp") {
        m_service = std::make_unique<KService>();
    } else if (transport == "ws") {
        m_engine = std::make_unique<ScratchEngine>();
        m_service = std::make_unique<WService>();
    } else {
        m_service = std::make_unique<TService>(transport == "tcp2" ? 2 : 4);
    }
    const bool needsScheme = transport == "ws" && address.find("://") == std::string::npos;
    // If this throws, the destructor does not run, so Dispose is not called on a null channel.
    m_channel = m_service->ConnectChannel(needsScheme ? "ws://" + address : address);
    m_channel->Start();
}

Link::~Link() {
    // The service and the engine still exist here, since members are destroyed after this body,
    // the channel first.
    m_channel->Dispose();
}

std::size_t Link::LargestPacket(const std::string& transport) {
    return transport == "tcp4" ? Packet::MaxPacketSize(Packet::PacketSizeLength4) : AChannel::maxPacketSize;
}

bool Link::CanSend() const {
    // Null for the other transports, which therefore count as ready at all times.
    const auto* const kcp = dynamic_cast<const KChannel*>(m_channel.get());
    return !kcp || !kcp->IsBackedUp();
}

void Link::Pump() {
    m_service->Update();
    OneThreadSynchronizationContext::Instance().Update();
    if (m_engine) m_engine->Step();
}
