#include "link/lineframing.h"

#include "protocol/protocol.h"

namespace Vexa {

QByteArray commandLine(const QString &text) {
    QByteArray line;
    line.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond 16 bits is two UTF-16 units, but one character: one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // Latin-1 codes equal the first 256 Unicode ones: U+00E9 goes out as byte 0xE9, U+20AC as
        // '?'.
        line.append(c.unicode() <= 0xff ? char(c.unicode()) : '?');
    }
    line.append(LineEnd);
    return line;
}

} // namespace Vexa
