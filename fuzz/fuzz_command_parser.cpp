// Any client may send any bytes to the simulator. Each line goes through the
// command parser with the status model behind it; after each line the error
// queue must hold no more than its bound, every reply must be one line, and
// every service request must carry the request bit.

#include "instrument.h"
#include "property.h"

#include <QByteArray>

namespace {

constexpr quint8 ErrorAvailable = 4;
constexpr quint8 RequestService = 64;

void checkReply(const QByteArray &reply) {
    if (reply.isEmpty())
        return;
    require(reply.endsWith('\n'), "a reply ends with LF");
    require(reply.count('\n') == 1, "a reply holds no other LF");
}

// Drains a copy, so that the run goes on with the queue as the line left it.
void checkErrorQueue(const Instrument &instrument) {
    Instrument probe = instrument;
    const bool errorAvailable = (probe.statusByte() & ErrorAvailable) != 0;
    int entries = 0;
    while (!probe.execute("SYST:ERR?").startsWith("0,")) {
        ++entries;
        require(entries <= Instrument::ErrorQueueSize, "the error queue stays within its bound");
    }
    require(errorAvailable == (entries > 0), "the status byte tells whether errors wait");
}

void checkServiceRequests(Instrument &instrument) {
    while (const std::optional<quint8> status = instrument.takeServiceRequest())
        require((*status & RequestService) != 0, "a service request has bit 6 set");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    Instrument instrument;
    const QList<QByteArray> lines = input.split('\n');
    for (const QByteArray &line : lines) {
        checkReply(instrument.execute(line));
        checkServiceRequests(instrument);
        checkErrorQueue(instrument);
    }
    return 0;
}
