#pragma once

// The VEXA-ETH interface as the program sees it: one TCP connection for
// command lines and replies, and service-request datagrams over UDP.

#include <QtGlobal>

namespace Vexa {

// The instrument listens for commands on this TCP port and sends its
// service requests to this UDP port of the controlling machine.
inline constexpr quint16 Port = 8462;

// Every command line and every reply ends with one LF; no CR is sent.
inline constexpr char LineEnd = '\n';

// Makes the instrument raise a service request: enables requests for
// status-byte bit 2 (error queue not empty), then sends a header the
// instrument does not know, so that it queues an error.
inline constexpr char ForceSrqCommand[] = "*SRE 4 ; typingerror";

// Reads, and so removes, the oldest entry of the instrument's error queue.
inline constexpr char ClearErrorCommand[] = "syst:err?";

// The first byte of a datagram that is a service request.
inline constexpr char ServiceRequestMarker = 1;

} // namespace Vexa
