/*
 * Scans a reply from left to right: blanks, sign, digits, fraction, exponent, unit letters,
 * blanks, then the end or a separator. Only if this shape holds are the text and unit filled in
 * and the text converted, and the resulting double then decides the kind. Both early returns hand
 * back the untouched NoNumber result.
 */
#include "readings/replynumber.h"

#include <cmath>
#include <limits>

namespace {
constexpr double OverloadValue = 9.9e37;
constexpr double NotANumberValue = 9.91e37;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Past the digits from 'at'; how many there were in 'count'.
qsizetype skipDigits(QByteArrayView s, qsizetype at, qsizetype &count) {
    const qsizetype from = at;
    while (at < s.size() && isDigit(s[at]))
        ++at;
    count = at - from;
    return at;
}
} // namespace

ReplyNumber ReplyNumber::parse(QByteArrayView reply) {
    ReplyNumber number;
    const qsizetype size = reply.size();
    qsizetype at = 0;
    while (at < size && isSpace(reply[at]))
        ++at;
    const qsizetype start = at;
    if (at < size && (reply[at] == '+' || reply[at] == '-'))
        ++at;
    qsizetype wholeDigits = 0;
    qsizetype fractionDigits = 0;
    at = skipDigits(reply, at, wholeDigits);
    if (at < size && reply[at] == '.')
        at = skipDigits(reply, at + 1, fractionDigits);
    // ".5" and "5." pass, as one digit on either side is enough; "+" or "." alone does not.
    if (wholeDigits + fractionDigits == 0)
        return number;
    // An E starts an exponent only when digits follow; otherwise it is the unit's first letter.
    if (at < size && (reply[at] == 'E' || reply[at] == 'e')) {
        qsizetype exponentAt = at + 1;
        if (exponentAt < size && (reply[exponentAt] == '+' || reply[exponentAt] == '-'))
            ++exponentAt;
        // The exponent is scanned with a position of its own, so 'at' can stay on the E if no
        // digits follow: "12EUR" gives 12 with the unit "EUR".
        qsizetype exponentDigits = 0;
        const qsizetype end = skipDigits(reply, exponentAt, exponentDigits);
        if (exponentDigits > 0)
            at = end;
    }
    const QByteArrayView text = reply.sliced(start, at - start);
    const qsizetype unitStart = at;
    while (at < size && isLetter(reply[at]))
        ++at;
    const QByteArrayView unit = reply.sliced(unitStart, at - unitStart);
    while (at < size && isSpace(reply[at]))
        ++at;
    // "12V, 3" is accepted as 12, but "12 V" is not a number: after the blank only a separator or
    // the end may come.
    if (at < size && reply[at] != ',' && reply[at] != ';')
        return number;

    number.text = text;
    number.unit = unit;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Comparing doubles exactly works here because 9.91E37 and 99.1E36 convert to the same double
    // as the constant.
    if (!ok || !std::isfinite(value) || value == NotANumberValue) {
        number.kind = Kind::NotANumber;
    } else if (std::fabs(value) == OverloadValue) {
        number.kind = Kind::Overload;
        // The infinity keeps the overload's sign, so it still compares as below or above any
        // finite number.
        number.value = std::copysign(std::numeric_limits<double>::infinity(), value);
    } else {
        number.kind = Kind::Value;
        number.value = value;
    }
    return number;
}
