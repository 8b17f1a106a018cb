/*
 * Keeps the walk as one index into the lines: older() lowers it, newer() raises it, and add() puts
 * it back past the end.
 */
#include "window/commandhistory.h"

void CommandHistory::add(const QString &line) {
    if (!line.isEmpty() && (lines.isEmpty() || lines.constLast() != line)) {
        if (lines.size() == Capacity)
            lines.removeFirst();
        lines.append(line);
    }
    position = lines.size();
    unfinished.clear();
}

std::optional<QString> CommandHistory::older(const QString &shown) {
    qsizetype step = position - 1;
    // One skip is enough: add() never keeps two equal neighbours, so the line before this one
    // differs.
    if (step >= 0 && lines.at(step) == shown)
        --step;
    if (step < 0)
        return std::nullopt;
    if (!walking())
        unfinished = shown;
    position = step;
    return lines.at(position);
}

std::optional<QString> CommandHistory::newer() {
    if (!walking())
        return std::nullopt;
    ++position;
    return walking() ? lines.at(position) : unfinished;
}
