#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace Vexa {

// The status byte a service-request datagram carries in its last byte, or
// nothing when the datagram is not a service request.
std::optional<quint8> statusByte(const QByteArray &datagram);

} // namespace Vexa
