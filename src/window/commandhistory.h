#pragma once

#include <QList>
#include <QString>

#include <optional>

// The command lines sent in this run, and a walk through them as a shell's
// Up and Down keys make one. It lives in memory only: each run starts empty.
class CommandHistory {
public:
    static constexpr qsizetype Capacity = 100;

    // Keeps a sent line exactly as it went, unless it is empty or the same
    // as the newest; when full, the oldest goes. Ends any walk.
    void add(const QString &line);

    // A step back from the text shown: the older line to show instead, or
    // nothing when there is none. A line equal to the text shown is passed
    // over, so that a step always changes what is seen. The first step
    // keeps the text shown, the unfinished line, to come back to.
    std::optional<QString> older(const QString &shown);
    // A step forward: the newer line, or past the newest the unfinished
    // line; nothing when no walk is under way.
    std::optional<QString> newer();

private:
    bool walking() const { return position < lines.size(); }

    QList<QString> lines; // oldest first
    // The line shown, or lines.size() while no walk is under way.
    qsizetype position = 0;
    QString unfinished;
};
