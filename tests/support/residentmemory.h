#pragma once

// Resident memory of a process as Linux reports it in /proc/<pid>/status.

#include <QByteArray>
#include <QFile>
#include <QList>

namespace ResidentMemory {

// AddressSanitizer keeps freed blocks in quarantine, so resident memory there
// tells nothing about what the program holds; the bounds are checked in the
// plain build and only reported under the sanitizer.
#if defined(__SANITIZE_ADDRESS__)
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

} // namespace ResidentMemory
