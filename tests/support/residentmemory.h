#pragma once

// Resident memory of a process: as Linux reports it in /proc/<pid>/status,
// or on Windows its working set (GetProcessMemoryInfo).

#include <QByteArray>
#include <QFile>
#include <QList>

#include "leanwindows.h"
#ifdef Q_OS_WIN
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#endif

namespace ResidentMemory {

// AddressSanitizer keeps freed blocks in quarantine, so resident memory there
// tells nothing about what the program holds; the bounds are checked in the
// plain build and only reported under the sanitizer.
#if defined(Q_OS_WIN)
// Windows keeps only the peak of the process's whole life, and nothing lowers
// it, so a bound per case cannot be checked; the figures are still reported.
inline constexpr bool isMeaningful = false;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr bool isMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool isMeaningful = false;
#else
inline constexpr bool isMeaningful = true;
#endif
#else
inline constexpr bool isMeaningful = true;
#endif

// Says why bounds are not checked, where they are not.
inline const char *unchecked() {
#ifdef Q_OS_WIN
    return " (not checked: Windows cannot lower a process's peak working set)";
#else
    return isMeaningful ? "" : " (not checked: AddressSanitizer's quarantine holds freed memory)";
#endif
}

#ifdef Q_OS_WIN
// The working set now or at its peak, in MiB, or -1 if unreadable.
inline double workingSet(qint64 pid, bool peak) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(pid));
    if (!process)
        return -1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    if (!read)
        return -1;
    return double(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1024 * 1024);
}

inline double current(qint64 pid) {
    return workingSet(pid, false);
}

inline double peak(qint64 pid) {
    return workingSet(pid, true);
}

// Nothing lowers the peak on Windows; it is read as it is.
inline bool resetPeak(qint64 pid) {
    return workingSet(pid, true) >= 0;
}
#else
// A field such as "VmRSS" (now) or "VmHWM" (peak) in MiB, or -1 if unreadable.
inline double mebibytes(qint64 pid, const char *field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

inline double current(qint64 pid) {
    return mebibytes(pid, "VmRSS");
}

inline double peak(qint64 pid) {
    return mebibytes(pid, "VmHWM");
}

// Lowers the peak to the present size, so that it measures one episode.
inline bool resetPeak(qint64 pid) {
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}
#endif

} // namespace ResidentMemory
