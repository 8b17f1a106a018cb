// Any datagram may reach the service-request port: only one whose first byte
// is 1 is a request, and its status byte is its last byte.

#include "link/statusbyte.h"
#include "property.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray datagram =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<quint8> status = Vexa::statusByte(datagram);

    const bool isRequest = size > 0 && data[0] == 1;
    require(status.has_value() == isRequest, "a status byte exactly when the first byte is 1");
    if (isRequest)
        require(*status == data[size - 1], "the status byte is the last byte");
    return 0;
}
