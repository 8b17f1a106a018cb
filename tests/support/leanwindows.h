#pragma once

// windows.h for the tests' few Windows calls: without winsock.h (tests use
// winsock2.h), the RPC types (a global "byte") and the min and max macros.

#include <QtGlobal>

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
