// What an HTTP exchange is asked to do, and how it went.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/bytes.h"
#include "platform/core/text.h"
#include "platform/net/ip_end_point.h"

namespace Platform {

/// Only http and https are spoken, on redirects too. TLS is 1.2 or newer, certificates are validated, and
/// nothing of the machine's own (credentials, proxy variables) is used.
struct HttpQuery {
    std::string url;
    std::string method = "GET";
    /// Sent with a POST only.
    std::string body;
    std::string contentType;
    /// "host:port"; empty for a direct connection.
    std::string proxy;

    /// For the whole exchange; zero for none.
    std::chrono::milliseconds timeout{0};
    /// For connecting, and for any stretch in which no byte arrives; zero for none.
    std::chrono::milliseconds stallTimeout{0};
    /// When above zero, asks for the body from this offset on. The status says whether the server did so.
    std::uint64_t rangeStart = 0;

    /// How far inside the player's networks its connections may go, those of its redirects included: the
    /// address connected to is judged, not the name, before anything is sent, and one further inside fails
    /// the exchange. With a proxy, that is the proxy's address.
    AddressSpace reach = AddressSpace::Local;
    /// Connects anew rather than take a connection that another exchange has used, and closes its own
    /// once it ends: a server that sent more than it announced cannot spoil another exchange's connection.
    bool ownConnection = false;

    /// A longer body fails the exchange. Does not apply to `onBody`.
    std::size_t maxBodySize = std::size_t{64} << 20;
    /// When set, gets the body of a reply below status 400 piece by piece, on the transferring thread, in
    /// place of `HttpReply::body`. To end the exchange it throws; the message becomes the error.
    std::function<void(int status, ByteView piece)> onBody;
};

struct HttpReply {
    bool Succeeded() const { return error.empty(); }

    /// 0 when no reply arrived.
    int status = 0;
    std::optional<std::int64_t> contentLength;
    /// The address in numbers of the server that it last connected to, if any.
    std::string address;
    /// The Content-Type of the reply that it ended with, as the server sent it; empty if there was none.
    std::string contentType;
    Bytes body;
    /// Empty when the exchange completed with a status below 400.
    std::string error;
};

inline constexpr const char* formContentType = "application/x-www-form-urlencoded";

/// The body of a form POST.
std::string EncodeForm(const TextPairs& fields);

}  // namespace Platform
