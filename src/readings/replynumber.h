#pragma once

// A reply line read as an IEEE 488.2 number: NR1 ("+146"), NR2 ("12.3") or NR3 ("1.23E+6"),
// with an optional sign and white space around it. Letters right after the number ("VDC") are
// its unit. Of a response with several values ("1,2" or "1;2") the first one counts.
//
// 9.9E37 and -9.9E37 are an overload, 9.91E37 is not a number, whatever digits spell them;
// any other text is no number at all. A number beyond a double's range (1E400, 1E-400) is not a
// number either.

#include <QByteArrayView>

struct ReplyNumber {
    enum class Kind : quint8 {
        Value,      // a number
        Overload,   // +-9.9E37
        NotANumber, // 9.91E37, or beyond a double's range
        NoNumber    // anything else
    };
    Kind kind = Kind::NoNumber;
    double value = 0;    // the number, for Kind::Value; +-infinity for an overload
    QByteArrayView text; // the number as the instrument wrote it; empty for Kind::NoNumber
    QByteArrayView unit; // letters right after the number, if any

    // Views into the reply, which must outlive the result.
    static ReplyNumber parse(QByteArrayView reply);
};
