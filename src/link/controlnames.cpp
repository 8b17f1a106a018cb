/*
 * Turns control codes into names and pictures, and pictures back into codes, by position: a code
 * indexes C0 directly, and its picture lies at U+2400 plus the code. DEL lies outside both runs,
 * so it is handled apart each time. Both name functions go through namesOf(), while readableText()
 * builds on controlPicture().
 */
#include "link/controlnames.h"

#include <array>

namespace Vexa {

namespace {

struct Names {
    const char *mnemonic;
    const char *words;
};

// 0x00 to 0x1f, as ISO 6429 names them.
constexpr std::array<Names, 32> C0 = {{
    {"NUL", "null"},
    {"SOH", "start of heading"},
    {"STX", "start of text"},
    {"ETX", "end of text"},
    {"EOT", "end of transmission"},
    {"ENQ", "enquiry"},
    {"ACK", "acknowledge"},
    {"BEL", "bell"},
    {"BS", "backspace"},
    {"HT", "horizontal tab"},
    {"LF", "line feed"},
    {"VT", "vertical tab"},
    {"FF", "form feed"},
    {"CR", "carriage return"},
    {"SO", "shift out"},
    {"SI", "shift in"},
    {"DLE", "data link escape"},
    {"DC1", "device control one"},
    {"DC2", "device control two"},
    {"DC3", "device control three"},
    {"DC4", "device control four"},
    {"NAK", "negative acknowledge"},
    {"SYN", "synchronous idle"},
    {"ETB", "end of transmission block"},
    {"CAN", "cancel"},
    {"EM", "end of medium"},
    {"SUB", "substitute"},
    {"ESC", "escape"},
    {"FS", "file separator"},
    {"GS", "group separator"},
    {"RS", "record separator"},
    {"US", "unit separator"},
}};

constexpr Names Delete = {"DEL", "delete"};

// Null for a code that is neither C0 nor DEL, such as 0x41, so callers check before they read a
// name.
const Names *namesOf(uint code) {
    if (code < C0.size())
        return &C0[code];
    return code == 0x7f ? &Delete : nullptr;
}

} // namespace

QLatin1StringView controlName(uint code) {
    const Names *names = namesOf(code);
    return names ? QLatin1StringView(names->mnemonic) : QLatin1StringView();
}

QLatin1StringView controlFullName(uint code) {
    const Names *names = namesOf(code);
    return names ? QLatin1StringView(names->words) : QLatin1StringView();
}

char16_t controlPicture(uint code) {
    if (code < C0.size())
        return char16_t(0x2400 + code);
    return code == 0x7f ? u'\u2421' : char16_t(0);
}

// U+240D gives 0x240D - 0x2400 = 13, CR; U+2420, just past the run, gives -1.
int picturedControl(char16_t picture) {
    if (picture >= 0x2400 && picture < 0x2400 + C0.size())
        return picture - 0x2400;
    return picture == u'\u2421' ? 0x7f : -1;
}

QString readableText(QStringView text) {
    QString readable = text.toString();
    for (QChar &c : readable) {
        // 0 means no picture, and the character stays; NUL is still replaced, since its picture is
        // U+2400. One UTF-16 unit replaces one, so offsets in the result match those in text.
        if (const char16_t picture = controlPicture(c.unicode()); picture != 0)
            c = QChar(picture);
    }
    return readable;
}

} // namespace Vexa
