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

} // namespace Vexa
