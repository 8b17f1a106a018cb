#pragma once

#include <QtGlobal>

// The state that the command handlers and the measurement sequence share.
struct PublicVars {
    // 0 while single commands are sent; 1, 2 or 3 while the measurement
    // sequence waits for the send completion of its first, second or third query.
    quint8 SendMode = 0;
    // Sequence cycles still to run after the current one.
    qint16 RepeatsLeft = 0;
};
