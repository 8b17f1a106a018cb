#pragma once

// The ASCII names of the control codes, as instrument manuals and terminal
// tools write them: the Answer box draws them, the trace spells them.

#include <QLatin1StringView>

namespace Vexa {

// "NUL" for 0 up to "US" for 31, and "DEL" for 127; empty for any other code.
QLatin1StringView controlName(uint code);

} // namespace Vexa
