/*
 * Starts an HTTP exchange and settles the request with its reply on the main thread.
 */
#include "platform/net/web_request.h"

#include "platform/engine/main_thread.h"
#include "platform/net/http_client.h"

namespace Platform {

std::shared_ptr<WebRequest> WebRequest::Send(HttpQuery query) {
    auto request = std::make_shared<WebRequest>();
    // The pointer is weak so that the exchange does not keep the request alive. Otherwise letting
    // go of it would not run the destructor, which requests the stop.
    auto done = [weak = std::weak_ptr(request), mainThread = GetMainThread()](HttpReply reply) {
        mainThread->Post([weak, reply = std::move(reply)]() mutable {
            const auto self = weak.lock();
            if (!self) return;
            self->m_reply = std::move(reply);
            self->m_reply.Succeeded() ? self->Succeed() : self->Fail(self->m_reply.error);
        });
    };
    GetHttpClient().Send(std::move(query), std::move(done), request->m_stop.get_token());
    return request;
}

}  // namespace Platform
