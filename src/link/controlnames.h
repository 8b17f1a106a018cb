#pragma once

// The ASCII names of the control codes, as instrument manuals and terminal
// tools write them (the Answer box draws them, the trace spells them), and
// their Unicode control pictures, which a paste keeps.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace Vexa {

// "NUL" for 0 up to "US" for 31, and "DEL" for 127; empty for any other code.
QLatin1StringView controlName(uint code);
// The same in words, as ISO 6429 names them: "null" ... "carriage return"
// ... "unit separator", "delete".
QLatin1StringView controlFullName(uint code);

// The control picture of 0 to 31 (U+2400 + code) and of DEL (U+2421), or 0
// for any other code; and back, the code a picture stands for, or -1.
char16_t controlPicture(uint code);
int picturedControl(char16_t picture);

// Text as it is read rather than drawn, by screen readers, on the clipboard
// and in the log: a C0 control or DEL as its control picture (CR as U+240D,
// DEL as U+2421), which survives a paste; any other character, a C1 control
// too, as it is. The one rule wherever control characters are shown as text.
QString readableText(QStringView text);

} // namespace Vexa
