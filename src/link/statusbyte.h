#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Vexa {

// The status byte a service-request datagram carries in its last byte, or
// nothing when the datagram is not a service request.
std::optional<quint8> statusByte(const QByteArray &datagram);

// The status byte read out, highest bit first, with the meaning IEEE 488.2
// and SCPI give each bit: "68: service request (bit 6), error queue not
// empty (bit 2)", or "0: no bit set".
QString statusByteDescription(quint8 status);

} // namespace Vexa
