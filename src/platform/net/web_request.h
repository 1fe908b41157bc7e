// An HTTP exchange that a routine can wait for. Main thread only.
//
//     const auto request = WebRequest::Send({.url = url});
//     co_await request;
#pragma once

#include <memory>
#include <stop_token>

#include "platform/engine/operation.h"
#include "platform/net/http_message.h"

namespace Platform {

class WebRequest final : public Operation {
public:
    /// Never done before the next frame. Letting go of the result cancels the exchange.
    static std::shared_ptr<WebRequest> Send(HttpQuery query);
    ~WebRequest() override { m_stop.request_stop(); }

    /// Empty until it is done.
    const HttpReply& Reply() const { return m_reply; }

private:
    std::stop_source m_stop;
    HttpReply m_reply;
};

}  // namespace Platform
