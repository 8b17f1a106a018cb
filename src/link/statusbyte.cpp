/*
 * Picks the status byte out of a datagram and spells out its set bits as translated text.
 */
#include "link/statusbyte.h"

#include "protocol/protocol.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace Vexa {

std::optional<quint8> statusByte(const QByteArray &datagram) {
    // The empty check comes first, since front() and back() need at least one byte.
    if (datagram.isEmpty() || datagram.front() != ServiceRequestMarker)
        return std::nullopt;
    // Where char is signed, the cast turns -56 back into 200.
    return static_cast<quint8>(datagram.back());
}

QString statusByteDescription(quint8 status) {
    // Bit 7 first. Bits 1 and 0 are left to each instrument by both standards.
    static constexpr std::array<const char *, 8> meanings = {
        QT_TRANSLATE_NOOP("StatusByte", "operation status (bit 7)"),
        QT_TRANSLATE_NOOP("StatusByte", "service request (bit 6)"),
        QT_TRANSLATE_NOOP("StatusByte", "standard event (bit 5)"),
        QT_TRANSLATE_NOOP("StatusByte", "message available (bit 4)"),
        QT_TRANSLATE_NOOP("StatusByte", "questionable status (bit 3)"),
        QT_TRANSLATE_NOOP("StatusByte", "error queue not empty (bit 2)"),
        QT_TRANSLATE_NOOP("StatusByte", "instrument-specific (bit 1)"),
        QT_TRANSLATE_NOOP("StatusByte", "instrument-specific (bit 0)"),
    };
    QStringList set;
    for (int bit = 7; bit >= 0; --bit) {
        // The table starts at bit 7, so a bit's entry is 7 - bit: status 36 is 32 + 4, bits 5 and
        // 2, entries 2 and 5.
        if (status & (1U << bit))
            set << QCoreApplication::translate("StatusByte", meanings.at(7 - bit));
    }
    // Status 0 adds nothing in the loop; without this the text would stop after the colon.
    if (set.isEmpty())
        set << QCoreApplication::translate("StatusByte", "no bit set");
    return QString::number(status) + QLatin1String(": ") + set.join(QLatin1String(", "));
}

} // namespace Vexa
