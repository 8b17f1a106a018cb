#include "recording/filesink.h"

#include "recording/filecalls.h"

#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>

#include <utility>

FileSink::FileSink(int fileDescriptor, const QString &filePath)
    : descriptor(fileDescriptor)
    , path(filePath) {}

FileSink::~FileSink() {
    if (descriptor >= 0)
        FileCalls::close(descriptor);
}

void FileSink::write(const QByteArray &rows, qint64 count, bool syncNow) {
    if (descriptor < 0)
        return;
    if (const int gone = FileCalls::stillThere(path, descriptor)) {
        fail(gone);
        return;
    }
    if (const int error = FileCalls::writeAll(descriptor, rows.constData(), rows.size())) {
        fail(error);
        return;
    }
    size += rows.size();
    reached += count;
    emit wrote(reached.load());
    if (syncNow)
        sync();
}

void FileSink::sync() {
    if (descriptor < 0)
        return;
    if (const int error = FileCalls::syncData(descriptor)) {
        fail(error);
        return;
    }
    durable = reached.load();
}

void FileSink::replace(const QByteArray &whole, qint64 count) {
    if (descriptor >= 0) {
        if (const int gone = FileCalls::stillThere(path, descriptor))
            fail(gone);
        else
            sync();
    }
    // A file gone, or a sync that failed, has been closed and said why.
    if (descriptor < 0) {
        close();
        return;
    }
    // Written beside it and renamed over it (QSaveFile syncs before the
    // rename), so that a crash leaves the old rows or the new. Closed first:
    // Windows renames nothing over a file that is open.
    FileCalls::close(std::exchange(descriptor, -1));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(whole) == whole.size() && file.commit()) {
        reached = count;
        durable = count;
        emit wrote(count);
    } else {
        {
            const QMutexLocker held(&reasonLock);
            reason = file.errorString();
        }
        emit failed(failure());
    }
    close();
}

void FileSink::close() {
    if (descriptor >= 0) {
        sync();
        if (descriptor >= 0) {
            const int error = FileCalls::close(descriptor);
            descriptor = -1;
            if (error)
                fail(error);
        }
    }
    emit closed();
    QThread::currentThread()->quit();
}

QString FileSink::failure() const {
    const QMutexLocker held(&reasonLock);
    return reason;
}

void FileSink::fail(int error) {
    // No half row: the file ends with the last row written whole. A file
    // that has gone has nothing to cut.
    if (descriptor >= 0) {
        FileCalls::truncate(descriptor, size);
        FileCalls::close(descriptor);
        descriptor = -1;
    }
    {
        const QMutexLocker held(&reasonLock);
        reason = FileCalls::reason(error);
    }
    emit failed(failure());
}
