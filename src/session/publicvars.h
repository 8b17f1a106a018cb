#pragma once

#include <QtGlobal>

namespace Vexa {

// The values of PublicVars::SendMode: single commands are being sent, or the
// measurement sequence waits for the send completion of its first, second or
// third query.
inline constexpr quint8 SingleMode = 0;
inline constexpr quint8 FirstQueryMode = 1;
inline constexpr quint8 SecondQueryMode = 2;
inline constexpr quint8 ThirdQueryMode = 3;

} // namespace Vexa

// The state of the measurement sequence, which the window reads too.
struct PublicVars {
    // One of the modes above.
    quint8 SendMode = Vexa::SingleMode;
    // Sequence cycles still to run after the current one.
    qint16 RepeatsLeft = 0;
};
