#pragma once

#include <QtGlobal>

// A loopback port that nothing listens on, so that a connect is refused; 0
// if no port could be had.
quint16 closedLoopbackPort();
