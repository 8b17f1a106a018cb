#pragma once

#include "log/exchangelog.h"

#include <QString>
#include <QStringList>

// The log's rows as its copy and its file give them: the time in full (ISO
// 8601 with the local offset), the other cells as the table shows them.
// Save… and the recording write the same rows.
namespace LogText {

// time, kind, source, text, answers, round_trip_ms
QStringList columnNames();
QString exportedCell(const LogRow &row, int column);
// RFC 4180 lines, CRLF-ended; to be written as UTF-8.
QString csvHeader();
QString csvRow(const LogRow &row);

} // namespace LogText
