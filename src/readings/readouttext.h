#pragma once

// What the readout shows of a query's latest reading: the number in the user's locale with 6
// significant digits, as a 5½-digit meter shows it, "OVLD" for an overload and "----" for a
// not-a-number (never a number), nothing before the first reading; and the same in words for a
// screen reader.

#include <QString>

class ReadingSeries;

namespace ReadoutText {

QString value(const ReadingSeries &series);
// "Query 1: 230.001 V, Fail", with "overload" and "not a number" in words.
QString spoken(int query, const ReadingSeries &series, bool failed);

} // namespace ReadoutText
