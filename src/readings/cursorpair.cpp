/*
 * Holds two time positions with a placed flag each, and which of them is selected. Moves go
 * through place(), so step() selects and notifies just as a direct placing does. Listeners get
 * changed() and read the state back.
 */
#include "readings/cursorpair.h"

#include <QLocale>

void CursorPair::place(Cursor cursor, double seconds) {
    if (cursor == Cursor::None)
        return;
    if (cursor == Cursor::A) {
        a = seconds;
        placedA = true;
    } else {
        b = seconds;
        placedB = true;
    }
    chosen = cursor;
    emit changed();
}

void CursorPair::select(Cursor cursor) {
    // None passes, as it takes the selection away; a cursor not yet placed cannot be selected.
    if (cursor != Cursor::None && !isPlaced(cursor))
        return;
    if (cursor == chosen)
        return;
    chosen = cursor;
    emit changed();
}

void CursorPair::step(double seconds) {
    if (chosen == Cursor::None)
        return;
    // Stops at the start of the run: from 0.3 s, a step of -0.5 gives 0, not -0.2.
    place(chosen, std::max(0.0, at(chosen) + seconds));
}

void CursorPair::clear() {
    if (!placedA && !placedB)
        return;
    placedA = placedB = false;
    chosen = Cursor::None;
    emit changed();
}

bool CursorPair::isPlaced(Cursor cursor) const {
    return cursor == Cursor::A ? placedA : cursor == Cursor::B && placedB;
}

QString CursorPair::readout() const {
    const QLocale locale;
    const auto seconds = [&locale](double value) {
        return locale.toString(value, 'f', 3);
    };
    QStringList parts;
    if (placedA)
        parts << tr("A %1 s").arg(seconds(a));
    if (placedB)
        parts << tr("B %1 s").arg(seconds(b));
    if (bothPlaced()) {
        parts << tr("Δt %1 s").arg(locale.toString(delta(), 'g', 4));
        // Two cursors at the same time have no frequency, and this keeps the division from zero.
        if (delta() > 0)
            parts << tr("1/Δt %1 Hz").arg(locale.toString(1.0 / delta(), 'g', 4));
    }
    return parts.join(QStringLiteral(", "));
}
