#pragma once

#include <QString>
#include <QtGlobal>

// The few file calls a recording needs that Qt does not offer on a plain
// descriptor: an exclusive create, a write that says why it failed, the
// data made durable, a cut back to a length. Each returns the C library's
// error number (errno, 0 for none), which reason() words.
namespace FileCalls {

struct Opened {
    int descriptor = -1;
    int error = 0;
};

// Creates the file; fails with EEXIST where the name is taken.
Opened createNew(const QString &path);
// Writes all of it, or fails: a short write goes on until an error stops it.
int writeAll(int descriptor, const char *data, qint64 size);
// The written data on the disk, not only in the system's cache.
int syncData(int descriptor);
int truncate(int descriptor, qint64 size);
int close(int descriptor);
// 0 while the path still names the file behind the descriptor; ENOENT when
// it, or its folder, has gone (writes to a removed file would succeed, and
// reach nobody).
int stillThere(const QString &path, int descriptor);

// The system's words for an error number of these calls.
QString reason(int error);

} // namespace FileCalls
