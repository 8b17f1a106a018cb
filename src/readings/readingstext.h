#pragma once

// A run's readings as text, one row per cycle after a header row:
//   cycle, seconds, time, <query 1>, <query 2>, <query 3>
// where seconds and time are those of the cycle's first reading (time in ISO 8601 UTC with
// milliseconds), each query header adds its unit in brackets, and a cell holds the number as the
// instrument wrote it: empty where no number came. Of a query sent twice in one cycle (the
// resend timer), the later reply counts. When query lines are still unanswered, a last row says
// how many. Numbers never follow the locale: '.' is the decimal point.

#include <QString>

class ReadingsRun;

namespace ReadingsText {

// Tab-separated, LF-ended lines: pastes into a spreadsheet's cells.
QString tabSeparated(const ReadingsRun &run);
// RFC 4180: fields quoted where they must be, CRLF-ended lines; to be written as UTF-8.
QString commaSeparated(const ReadingsRun &run);
// The same of the cycles whose first reading lies from 'a' to 'b' seconds, in either order.
QString tabSeparated(const ReadingsRun &run, double a, double b);
QString commaSeparated(const ReadingsRun &run, double a, double b);
// What the status line and the files say of unanswered query lines; empty when there are none.
QString unansweredNote(int unanswered);

} // namespace ReadingsText
