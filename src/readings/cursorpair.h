#pragma once

// Two time cursors, A and B, across the charts: placed, selected, moved, and what lies between
// them. The span between them is the same whichever is the later.

#include <QObject>
#include <QString>

#include <algorithm>

class CursorPair : public QObject {
    Q_OBJECT

public:
    enum class Cursor { None, A, B };

    using QObject::QObject;

    // Places 'cursor' at 'seconds' and selects it.
    void place(Cursor cursor, double seconds);
    void select(Cursor cursor);
    Cursor selected() const { return chosen; }
    // Moves the selected cursor by 'seconds'; nothing while none is.
    void step(double seconds);
    void clear();

    bool isPlaced(Cursor cursor) const;
    double at(Cursor cursor) const { return cursor == Cursor::B ? b : a; }
    bool bothPlaced() const { return placedA && placedB; }
    double low() const { return std::min(a, b); }
    double high() const { return std::max(a, b); }
    double delta() const { return high() - low(); }
    // "A 1.200 s, B 1.700 s, Δt 0.500 s, 1/Δt 2.000 Hz"; empty with no cursor placed.
    QString readout() const;

signals:
    void changed();

private:
    double a = 0;
    double b = 0;
    bool placedA = false;
    bool placedB = false;
    Cursor chosen = Cursor::None;
};
