#pragma once

#include <QStringList>
#include <QtGlobal>

// The trace lines written while one lives, each without its time, which is
// checked to be there ("no time: " stands before a line without one); other
// messages go where they went before.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    static QStringList &lines();

private:
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline QtMessageHandler previous = nullptr;
};
