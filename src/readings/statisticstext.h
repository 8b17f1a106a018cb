#pragma once

// The statistics table as text for a spreadsheet: tab-separated, LF-ended lines, a header row
// of the column titles after an empty cell, then a row per query, led by its row's title. Each
// cell as the table shows it, in the user's locale (so with a decimal comma where that is the
// user's), unlike the readings' own copy and files.

#include <QString>

class QAbstractItemModel;

namespace StatisticsText {

QString tabSeparated(const QAbstractItemModel &model);

} // namespace StatisticsText
