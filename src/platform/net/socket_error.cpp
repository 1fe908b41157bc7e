/*
 * Translates an error by searching a table from the top and taking the first match.
 */
#include "platform/net/socket_error.h"

#include <cerrno>
#include <utility>

namespace Platform {
namespace {

// Success stands first, so it is found at the first comparison. Several errors share a number,
// such as `EACCES` and `EPERM` with 10013, so a number cannot always be turned back into one
// error.
constexpr std::pair<int, int> numbers[] = {
    {0, 0},
    {ECANCELED, 995},
    {EINTR, 10004},
    {EACCES, 10013},
    {EPERM, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {ENFILE, 10024},
    {EWOULDBLOCK, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {EBADF, 10038},
    {ENOTSOCK, 10038},
    {EMSGSIZE, 10040},
    {EOPNOTSUPP, 10045},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, 10055},
    {ENOMEM, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {EPIPE, 10058},
    {ESHUTDOWN, 10058},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

}  // namespace

int ToSocketErrorNumber(int systemError) {
    for (const auto& [system, number] : numbers) {
        if (system == systemError) return number;
    }
    return -1;
}

}  // namespace Platform
