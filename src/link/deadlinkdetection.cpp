#include "link/deadlinkdetection.h"

// Qt switches keep-alive on (KeepAliveOption) but sets none of its timing,
// and has no bound on unacknowledged data at all, so both are set here with
// the platform's own calls. macOS has the same means under other names:
// TCP_KEEPALIVE (idle time), TCP_KEEPINTVL and TCP_KEEPCNT, and
// TCP_RXT_CONNDROPTIME (or TCP_CONNECTIONTIMEOUT) in place of TCP_USER_TIMEOUT.
#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#elif defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, whose types it uses.
#include <mstcpip.h>
#endif

namespace DeadLinkDetection {

#if defined(Q_OS_LINUX)

namespace {
bool setTcpOption(int descriptor, int option, int value) {
    return ::setsockopt(descriptor, IPPROTO_TCP, option, &value, sizeof value) == 0;
}
} // namespace

// With TCP_USER_TIMEOUT set, Linux ends an idle link once probes have gone
// unanswered that long, and ignores the probe count; the count gives the
// same bound where the timeout is refused.
bool apply(qintptr descriptor, const Vexa::LinkTiming &timing) {
    const int fd = int(descriptor);
    bool applied = setTcpOption(fd, TCP_KEEPIDLE, int(timing.keepAliveIdle.count()));
    applied = setTcpOption(fd, TCP_KEEPINTVL, int(timing.keepAliveInterval.count())) && applied;
    applied = setTcpOption(fd, TCP_KEEPCNT, timing.keepAliveProbes()) && applied;
    applied = setTcpOption(fd, TCP_USER_TIMEOUT, int(timing.userTimeout.count())) && applied;
    return applied;
}

#elif defined(Q_OS_WIN)

// Older SDK headers (and MinGW's) lack these; the values are Windows' own.
#ifndef TCP_MAXRT
#define TCP_MAXRT 5
#endif
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16
#endif

// Windows takes keep-alive times in milliseconds through SIO_KEEPALIVE_VALS,
// and bounds retransmission in whole seconds with TCP_MAXRT. Its only bound
// on keep-alive is the probe count, so an idle link ends after the idle time
// and that many intervals: Linux's bound. TCP_KEEPCNT is taken since
// Windows 10 1703, and Qt 6.4 runs on 1809 and later only.
bool apply(qintptr descriptor, const Vexa::LinkTiming &timing) {
    const auto handle = SOCKET(descriptor);
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = u_long(std::chrono::milliseconds(timing.keepAliveIdle).count());
    values.keepaliveinterval = u_long(std::chrono::milliseconds(timing.keepAliveInterval).count());
    DWORD returned = 0;
    const bool keepAlive = ::WSAIoctl(handle, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr,
                                      0, &returned, nullptr, nullptr) == 0;
    const DWORD count = DWORD(timing.keepAliveProbes());
    const bool counted =
        ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, reinterpret_cast<const char *>(&count),
                     int(sizeof count)) == 0;
    // Whole seconds, rounded up so that a short bound does not become none.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timing.userTimeout);
    const DWORD maxRetransmission = DWORD(seconds.count());
    const bool bounded = ::setsockopt(handle, IPPROTO_TCP, TCP_MAXRT,
                                      reinterpret_cast<const char *>(&maxRetransmission),
                                      int(sizeof maxRetransmission)) == 0;
    return keepAlive && counted && bounded;
}

#else

bool apply(qintptr /*descriptor*/, const Vexa::LinkTiming & /*timing*/) {
    return false;
}

#endif

} // namespace DeadLinkDetection
