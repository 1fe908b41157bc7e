/*
 * A click stamps the static `starttime` just after its send, and `Receive` subtracts that stamp
 * from the current time to log the delay.
 */
#include "game/test01.h"

#include "network/messages/protobuf_packer.h"
#include "network/room/outer_message_dispatcher.h"
#include "network/time_helper.h"
#include "platform/core/log.h"
#include "platform/engine/template_fields.h"
#include "platform/ui/pointer.h"

using namespace KCPNetwork;
using namespace Platform;

std::int64_t Test01::GetTimeStamp() {
    return TimeHelper::ClientNow();
}

void Test01::Receive() {
    Log::Warning("{}", GetTimeStamp() - starttime);
}

void Test01::Bind(TemplateFields& fields) {
    fields.Read("address", address);
}

void Test01::Start() {
    m_network = KCPNetworkManager::Instance();
    // With no manager the handle stays empty, so `Update` returns early as well.
    if (!m_network) return;
    m_network->InitService(NetworkProtocol::KCP);
    m_network->MessagePacker = std::make_shared<ProtobufPacker>();
    m_network->MessageDispatcher = std::make_shared<OuterMessageDispatcher>();
    m_network->Connect(address);

    m_network->OnConnect = [](int /*code*/) { Log::Info("连接成功"); };
    m_network->OnError = [](int code) { Log::Error("网络错误：{}", code); };
    m_network->ReceiveBytesHandle = [](ByteView bytes) { Log::Info("收到 长度={}", bytes.size()); };
}

void Test01::Update() {
    if (!m_network || !Pointer::WentDownThisFrame()) return;
    const ByteView text = AsBytes("发送一条消息");
    // This is a count of bytes: six Chinese characters at three bytes each in UTF-8 give 18.
    Log::Info("长度={}", text.size());
    m_network->Send(text);
    // Each send overwrites the stamp: after clicks at 1000 and 1400, an answer at 1500 logs 100.
    starttime = GetTimeStamp();
}
