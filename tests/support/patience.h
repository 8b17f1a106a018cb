#pragma once

// How long a test waits for what must come, in ms: long enough for a loaded
// machine, shared with other builds and tests, never a bound on speed.
inline constexpr int Patience = 10000;
