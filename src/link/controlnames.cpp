#include "controlnames.h"

#include <array>

namespace Vexa {

QLatin1StringView controlName(uint code) {
    static constexpr std::array<const char *, 32> names = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (code < names.size())
        return QLatin1StringView(names[code]);
    if (code == 0x7f)
        return QLatin1StringView("DEL");
    return {};
}

} // namespace Vexa
