#include "recording/filecalls.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileCalls {

Opened createNew(const QString &path) {
    Opened opened;
#if defined(Q_OS_WIN)
    opened.descriptor =
        _wopen(reinterpret_cast<const wchar_t *>(path.utf16()),
               _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    const QByteArray name = QFile::encodeName(path);
    opened.descriptor = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (opened.descriptor < 0)
        opened.error = errno;
    return opened;
}

int writeAll(int descriptor, const char *data, qint64 size) {
    while (size > 0) {
#if defined(Q_OS_WIN)
        const int chunk = int(qMin<qint64>(size, 1 << 30));
        const int written = _write(descriptor, data, unsigned(chunk));
#else
        const ssize_t written = ::write(descriptor, data, size_t(size));
#endif
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}

int syncData(int descriptor) {
#if defined(Q_OS_WIN)
    // _commit() is FlushFileBuffers() on the descriptor's handle.
    return _commit(descriptor) == 0 ? 0 : errno;
#elif defined(Q_OS_MACOS)
    // fsync() on macOS leaves the data in the drive's cache; F_FULLFSYNC
    // asks the drive to write it.
    return fcntl(descriptor, F_FULLFSYNC) == 0 ? 0 : errno;
#elif defined(Q_OS_LINUX)
    // The data and what reading it back needs (its size), not the times.
    return ::fdatasync(descriptor) == 0 ? 0 : errno;
#else
    return ::fsync(descriptor) == 0 ? 0 : errno;
#endif
}

int truncate(int descriptor, qint64 size) {
#if defined(Q_OS_WIN)
    return _chsize_s(descriptor, size);
#else
    return ::ftruncate(descriptor, off_t(size)) == 0 ? 0 : errno;
#endif
}

int close(int descriptor) {
#if defined(Q_OS_WIN)
    return _close(descriptor) == 0 ? 0 : errno;
#else
    return ::close(descriptor) == 0 ? 0 : errno;
#endif
}

int stillThere(const QString &path, int descriptor) {
#if defined(Q_OS_WIN)
    // An open file cannot be removed on Windows; its folder cannot either.
    Q_UNUSED(descriptor);
    struct _stat64 named {};
    return _wstat64(reinterpret_cast<const wchar_t *>(path.utf16()), &named) == 0 ? 0 : errno;
#else
    struct stat named {};
    struct stat opened {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &named) != 0)
        return errno;
    if (::fstat(descriptor, &opened) != 0)
        return errno;
    // Another file under the same name is not the recording's.
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino ? 0 : ENOENT;
#endif
}

QString reason(int error) {
#if defined(Q_OS_WIN)
    // qt_error_string() reads a Windows error code there, not an errno.
    return QString::fromLocal8Bit(std::strerror(error));
#else
    return qt_error_string(error);
#endif
}

} // namespace FileCalls
