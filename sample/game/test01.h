// Shows the room client in use: connects to a test server and sends it a text at every click. It needs a
// `KCPNetworkManager` in the scene. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "network/room/kcp_network_manager.h"

class Test01 final : public Platform::Component {
public:
    /// Unix time in milliseconds.
    static std::int64_t GetTimeStamp();
    /// For a dispatcher to call when an answer arrives: logs the milliseconds since `starttime`.
    static void Receive();

    /// When the latest text was sent.
    static inline std::int64_t starttime = 0;

    /// "host:port"; a template field.
    std::string address = "127.0.0.1:10008";

protected:
    void Bind(Platform::TemplateFields& fields) override;
    void Start() override;
    void Update() override;

private:
    Platform::Handle<KCPNetwork::KCPNetworkManager> m_network;
};
