/*
 * Swaps in a message handler that collects trace lines. Only one capture may live at a time: a
 * second would store take() itself in previous and send other messages round in a circle.
 */
#include "tracecapture.h"

#include <QRegularExpression>

TraceCapture::TraceCapture() {
    previous = qInstallMessageHandler(&TraceCapture::take);
}

TraceCapture::~TraceCapture() {
    qInstallMessageHandler(previous);
}

QStringList &TraceCapture::lines() {
    static QStringList taken;
    return taken;
}

void TraceCapture::take(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtInfoMsg || qstrcmp(context.category, "vexa.trace") != 0) {
        previous(type, context, message);
        return;
    }
    // "12:34:56.789 sent" is kept as "sent".
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
    const QRegularExpressionMatch stamp = time.match(message);
    lines().append(stamp.hasMatch() ? message.mid(stamp.capturedLength())
                                    : QStringLiteral("no time: ") + message);
}
