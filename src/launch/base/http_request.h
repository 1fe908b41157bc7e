// An HTTP request whose result goes to a callback on the HTTP client's thread. The object itself is for
// the main thread.
//
// The whole body is held in memory, so it is capped: a reply whose body is longer than 64 MiB fails, with
// `ERR_EXCEPTION` and a text that gives the limit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "launch/base/http_response.h"
#include "platform/net/http_message.h"

namespace Patch {

class HttpRequest {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    /// The status of every failed exchange, those with a status of 400 and above included.
    static constexpr int ERR_EXCEPTION = -1;

    /// `timeout` is in milliseconds. `callback` may be empty.
    HttpRequest(std::string url, std::string_view method, int timeout, Callback callback);

    /// Escapes every byte, letters and digits too.
    static std::string UrlEncode(std::string_view text);

    /// Appends to the body, which only a "POST" sends.
    void SetAllPostData(std::string_view text);
    /// The same, after an "&" unless the body is empty.
    void SetPostData(std::string_view text);
    void AddPostData(std::string_view key, std::string_view value);
    void SetProxy(const std::string& host, int port);
    /// Replaces the form content type.
    void SetContentType(std::string contentType) { m_query.contentType = std::move(contentType); }

    /// Throws `std::invalid_argument` for an address that is not http or https. The exchange goes on when
    /// this object is destroyed.
    void Start();
    /// Once this returns, the callback is not running on another thread and will never be called.
    void SetCallBackNull();

private:
    struct Receiver;

    Platform::HttpQuery m_query;
    std::shared_ptr<Receiver> m_receiver;
};

}  // namespace Patch
