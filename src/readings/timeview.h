#pragma once

// The span of time that the charts show, shared by all three. While it shows the whole run it
// follows the run's new readings; once the operator zooms or pans it holds where it was put
// while readings keep coming, until fit() (Home, or the Follow control) or a new run. A span
// never leaves the run, and zooming out to the whole run follows again.

#include <QObject>
#include <QString>

class TimeView : public QObject {
    Q_OBJECT

public:
    // Below this the charts would show rounding rather than time.
    static constexpr double ShortestSpan = 1e-4; // s

    using QObject::QObject;

    double from() const { return following ? 0.0 : start; }
    double to() const { return following ? runLength : end; }
    double length() const { return to() - from(); }
    bool isFollowing() const { return following; }
    double runEnd() const { return runLength; }
    // "Holding 12.0–13.5 s; Home follows the run" while held; empty while following.
    QString holdingNote() const;
    // The span in view, for screen readers: "12.0–13.5 s, held" or "0.0–20.0 s, following".
    QString spanText() const;

    // The run's latest reading is at 'seconds'.
    void setRunEnd(double seconds);
    // A new run: nothing in view yet, and following.
    void restart();
    // 'factor' below 1 zooms in, above 1 out, keeping the time 'about' where it is.
    void zoom(double factor, double about);
    // Moves the span later by 'seconds' (earlier when negative).
    void pan(double seconds);
    // Shows the span from 'a' to 'b', in either order: a rubber band.
    void zoomTo(double a, double b);
    // The whole run, following.
    void fit();

signals:
    // What is in view changed, by the operator or by the run.
    void changed();
    // The operator zoomed, panned or fitted.
    void moved();

private:
    void hold(double a, double b);
    QString spanNumbers() const;

    double start = 0;
    double end = 0;
    double runLength = 0;
    bool following = true;
};
