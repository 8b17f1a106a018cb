#pragma once

// A run's rows as its copy and its file give them (readingstext.h), one
// cycle after the other: the header, each cycle's cells, and the last row
// on unanswered query lines. Save and the recording both write these rows,
// so a recorded run is its saved file.
//
// A series' readings come in the order their lines were sent, so in cycle
// order: each cycle's cells are found by walking on from the last one.

#include <QString>
#include <QStringList>

#include <array>

class ReadingsRun;

class CycleRows {
public:
    explicit CycleRows(const ReadingsRun &observed);

    static QStringList header(const ReadingsRun &run);
    // The cells of cycle nextCycle(), which then moves on by one.
    QStringList next();
    int nextCycle() const { return cycle; }
    // The seconds of the first reading of the cycle next() gave last; -1 if it had none.
    double lastSeconds() const { return firstSeconds; }
    // The last row, where query lines are still unanswered; empty otherwise.
    static QStringList note(int unanswered);

    // RFC 4180, CRLF-ended.
    static QString csvLine(const QStringList &cells);
    // Tab-separated, LF-ended, without tabs or line breaks in a cell.
    static QString tsvLine(const QStringList &cells);

private:
    const ReadingsRun &run;
    int cycle = 1;
    // Per query: the first reading not yet walked past.
    std::array<std::size_t, 3> walked{};
    double firstSeconds = -1;
};
