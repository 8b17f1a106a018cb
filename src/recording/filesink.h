#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// The recording file's descriptor, on a thread of its own: writes and the
// syncs to disk run there, because fdatasync() waits for the disk (tens of
// milliseconds on a loaded one, seconds on a slow stick), and the window's
// thread paces the run. It owns only the descriptor and its counts; the
// rows come whole, as bytes, and a write that fails is cut back to the last
// whole row.
class FileSink : public QObject {
    Q_OBJECT

public:
    FileSink(int fileDescriptor, const QString &filePath);
    ~FileSink() override;

    // On the sink's thread, posted by the recording.
    void write(const QByteArray &rows, qint64 count, bool syncNow);
    void sync();
    // The file replaced whole by these bytes, durable, then closed as close() does.
    void replace(const QByteArray &whole, qint64 count);
    // Syncs, closes, and ends the thread's event loop.
    void close();

    // Read from any thread.
    qint64 rowsReached() const { return reached.load(); }
    qint64 rowsDurable() const { return durable.load(); }
    QString failure() const;

signals:
    void wrote(qint64 rowsReached);
    void failed(const QString &reason);
    void closed();

private:
    void fail(int error);

    int descriptor;
    const QString path;
    qint64 size = 0;
    std::atomic<qint64> reached{0};
    std::atomic<qint64> durable{0};
    mutable QMutex reasonLock;
    QString reason;
};
