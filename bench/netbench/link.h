// A channel of any transport, together with what has to be pumped for it to work.
#pragma once

#include <memory>
#include <string>

#include "network/a_channel.h"

class Link {
public:
    /// `transport` is kcp, tcp2, tcp4 or ws. Throws for an address that the transport cannot use.
    Link(const std::string& transport, const std::string& address);
    /// Closes the channel cleanly.
    ~Link();

    static std::size_t LargestPacket(const std::string& transport);

    KCPNetwork::AChannel& Channel() const { return *m_channel; }
    /// False while the channel would refuse a packet.
    bool CanSend() const;
    /// Does a frame's work, without waiting.
    void Pump();

private:
    class ScratchEngine;

    std::unique_ptr<ScratchEngine> m_engine;
    std::unique_ptr<KCPNetwork::AService> m_service;
    std::shared_ptr<KCPNetwork::AChannel> m_channel;
};
