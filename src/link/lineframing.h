#pragma once

// Command lines out and reply text in: one byte per character (Latin-1).

#include <QByteArray>
#include <QString>

namespace Vexa {

// What the Answer box shows for a line end.
inline constexpr QLatin1StringView LineEndMark("<LF>", 4);

// The bytes of one command line: the text, one byte per character, then LF.
// A character with no single-byte form is sent as '?'.
QByteArray commandLine(const QString &text);

// Reply bytes as the single-line Answer box shows them: every byte becomes
// the character of the same code, and each LF becomes the four characters
// "<LF>". Bytes keep no state between calls, so a reply split over two
// arrivals reads continuously when the pieces are appended.
QString displayText(const QByteArray &bytes);

} // namespace Vexa
