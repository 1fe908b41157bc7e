// The room-server client: one service, one session and the party-room requests. It belongs on the object
// "GameClient", where `Instance` finds it. Main thread only.
#pragma once

#include <functional>
#include <string_view>

#include "network/messages/message_packer.h"
#include "network/room/message_dispatcher.h"
#include "network/room/scene_singleton.h"
#include "network/room/session.h"

namespace KCPNetwork {

/// Without a session, sending logs an error and does nothing else.
class KCPNetworkManager final : public SceneSingleton<KCPNetworkManager> {
public:
    /// Null until `InitService` and `Connect`. A session stays here after it is disposed.
    std::shared_ptr<AService> Service() const { return m_service; }
    std::shared_ptr<KCPNetwork::Session> Session() const { return m_session; }

    void Init() {}
    /// Makes a new KCP service. For the other protocols it does nothing: game code builds those itself.
    void InitService(NetworkProtocol protocol, int packetSize = 2);

    /// Starts a new session, also from inside a callback of the old one. Throws `std::logic_error` without a
    /// service, and `std::invalid_argument` unless `address` is "host:port" with a numeric host.
    void Connect(const std::string& address);
    void Connect(const Platform::IPEndPoint& endPoint);
    /// Ends the session. The service stays.
    void Dispose();

    /// A whole packet, header included.
    void Send(const Platform::MemoryStream& stream);
    /// These two are sent raw, without a header.
    void Send(std::uint16_t opcode);
    void Send(Platform::ByteView bytes);

    void SendHeartBeat();
    void SendReadyGame();
    void SentDisconnect();
    /// These two throw `std::invalid_argument`, and send nothing, when `tokens` does not fit a packet.
    void SendLogin(std::int64_t userid, std::uint16_t roomid, std::string_view tokens);
    void SendReLogin(std::int64_t userid, std::uint16_t roomid, std::string_view tokens,
                     std::int32_t inputtick);

    /// Kept for the game code; the library packs nothing.
    std::shared_ptr<IMessagePacker> MessagePacker;
    /// Gets every packet.
    std::shared_ptr<IMessageDispatcher> MessageDispatcher;
    // One callback each, or none. A callback may replace or clear itself while it runs.
    /// Called with 0 once a channel has connected; never over KCP.
    std::function<void(int code)> OnConnect;
    /// Called with an `ErrorCode`, just before the session is disposed.
    std::function<void(int code)> OnError;
    /// For the game's own dispatcher to call; the library never does.
    std::function<void(Platform::ByteView bytes)> ReceiveBytesHandle;

protected:
    void Update() override;

private:
    AService& RequireService() const;
    void StartSession(std::shared_ptr<AChannel> channel);
    template <typename Packet>
    void SendThroughSession(const Packet& packet);

    static void CommonSend(Platform::MemoryStream& stream, std::uint16_t totalLength, std::uint32_t protoId);
    void BeginLogin(std::uint32_t protoId, std::int64_t userid, std::uint16_t roomid, std::string_view tokens,
                    std::size_t trailerSize);
    void SendHeaderOnly(std::uint32_t protoId);
    void SendRequest();

    std::shared_ptr<AService> m_service;
    std::shared_ptr<KCPNetwork::Session> m_session;
    Platform::MemoryStream memoryStream{8192};
};

}  // namespace KCPNetwork
