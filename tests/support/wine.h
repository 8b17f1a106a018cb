#pragma once

// Whether a Windows test runs under Wine, where a few socket events differ
// from Windows; each test that cares says how. Wine's ntdll exports
// wine_get_version, Windows' does not.

#include "leanwindows.h"

namespace Wine {

inline bool isRunning() {
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Qt's event dispatcher on Windows deselects a socket's events
// (WSAAsyncSelect(socket, 0)) whenever one is reported and selects them
// again later. Windows then reports a condition that already holds, such as
// a reset connection; Wine reports no reset that came in between, so the
// socket never learns of it.
inline constexpr char ResetWhileDeselected[] =
    "Wine posts no FD_CLOSE for a reset that arrived while Qt had the socket's "
    "events deselected; Windows does";

} // namespace Wine
