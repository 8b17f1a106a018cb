#pragma once

#include "link/linktiming.h"

#include <QtGlobal>

namespace DeadLinkDetection {

// Sets keep-alive timing and the bound on unacknowledged data on a connected
// TCP socket. False if the platform refused any of it, or has no means here.
bool apply(qintptr descriptor, const Vexa::LinkTiming &timing);

} // namespace DeadLinkDetection
