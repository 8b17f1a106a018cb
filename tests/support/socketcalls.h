#pragma once

// The few socket calls that tests make beside Qt, on the descriptor of a
// connected QAbstractSocket: POSIX sockets, or Winsock on Windows (where a
// descriptor is a SOCKET and option values are passed as const char *).

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace SocketCalls {

// A zero linger time makes the next close send RST instead of FIN.
inline bool lingerNotOnClose(qintptr descriptor) {
    const linger immediately{1, 0};
#ifdef Q_OS_WIN
    return ::setsockopt(SOCKET(descriptor), SOL_SOCKET, SO_LINGER,
                        reinterpret_cast<const char *>(&immediately), sizeof immediately) == 0;
#else
    return ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately) ==
           0;
#endif
}

// Ends our direction of the connection (FIN) and keeps reading.
inline bool shutdownSending(qintptr descriptor) {
#ifdef Q_OS_WIN
    return ::shutdown(SOCKET(descriptor), SD_SEND) == 0;
#else
    return ::shutdown(int(descriptor), SHUT_WR) == 0;
#endif
}

} // namespace SocketCalls
