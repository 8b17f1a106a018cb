#include "statusbyte.h"

#include "protocol.h"

namespace Vexa {

std::optional<quint8> statusByte(const QByteArray &datagram) {
    if (datagram.isEmpty() || datagram.front() != ServiceRequestMarker)
        return std::nullopt;
    return static_cast<quint8>(datagram.back());
}

} // namespace Vexa
