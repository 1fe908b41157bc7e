// The codes that channels store and report. Besides these, a channel reports socket errors by their
// Windows Sockets numbers, such as 10054 (reset), 10060 (timed out) and 10061 (refused).
#pragma once

namespace KCPNetwork::ErrorCode {

// Those without a comment are never raised here: they belong to the game code and its servers.
inline constexpr int ERR_Success = 0;
inline constexpr int ERR_MyErrorCode = 100000;
inline constexpr int ERR_NotFoundActor = 100002;
inline constexpr int ERR_ActorNoMailBoxComponent = 100003;
inline constexpr int ERR_ActorRemove = 100004;
inline constexpr int ERR_PacketParserError = 100005;
inline constexpr int ERR_ConnectGateKeyError = 100006;

inline constexpr int ERR_KcpCantConnect = 102005;
inline constexpr int ERR_KcpChannelTimeout = 102006;
inline constexpr int ERR_KcpRemoteDisconnect = 102007;
/// TCP: the server has closed the connection.
inline constexpr int ERR_PeerDisconnect = 102008;
/// KCP: a packet could not be queued, or a datagram could not be sent.
inline constexpr int ERR_SocketCantSend = 102009;
/// KCP and TCP: what arrived is no packet, or the protocol failed.
inline constexpr int ERR_SocketError = 102010;
/// KCP: the server does not keep up with what is sent.
inline constexpr int ERR_KcpWaitSendSizeTooLarge = 102011;

/// The server sent a close message.
inline constexpr int ERR_WebsocketPeerReset = 103001;
/// A message of 65536 bytes or more was refused.
inline constexpr int ERR_WebsocketMessageTooBig = 103002;
inline constexpr int ERR_WebsocketError = 103003;
/// These three: the step failed, and the log says why.
inline constexpr int ERR_WebsocketConnectError = 103004;
inline constexpr int ERR_WebsocketSendError = 103005;
inline constexpr int ERR_WebsocketRecvError = 103006;

inline constexpr int ERR_ReloadFail = 102003;
inline constexpr int ERR_Exception = 200000;
inline constexpr int ERR_AccountOrPasswordError = 200102;

}  // namespace KCPNetwork::ErrorCode
