#pragma once

// A chart's y axis: autoscaled to the readings in view, with round ticks (1, 2 or 5 times a
// power of ten). It widens at once when a reading falls outside it, and narrows only once the
// readings in view use less than half of it, so that it holds still while a run goes on.
// Locked, or given bounds by the operator, it keeps them.

#include <vector>

class ValueAxis {
public:
    struct Bounds {
        double low = 0;
        double high = 1;
        double step = 1;
        bool operator==(const Bounds &other) const {
            return low == other.low && high == other.high && step == other.step;
        }
    };

    // The readings in view span 'min' to 'max'; false when the axis changed.
    bool fit(double min, double max);
    // No readings in view: the axis stays as it is, or as it starts.
    bool isSet() const { return set; }

    // Bounds typed by the operator, in either order; they lock the axis.
    void setBounds(double low, double high);
    // 'factor' below 1 zooms in about the middle; locks the axis.
    void zoom(double factor);
    // Moves the axis up by 'fraction' of its range (down when negative); locks it.
    void pan(double fraction);
    void setLocked(bool locked);
    bool isLocked() const { return locked; }
    // Unlocked, and scaled anew by the next fit().
    void autoscale();

    double low() const { return bounds.low; }
    double high() const { return bounds.high; }
    double step() const { return bounds.step; }
    // The round values within the bounds.
    std::vector<double> ticks() const;

    // A step of 1, 2 or 5 times a power of ten, so that at most 'ticks' of them cover 'range'.
    static double roundStep(double range, int ticks);
    // The round bounds around 'min' to 'max', as an unlocked axis takes them.
    static Bounds roundBounds(double min, double max);

private:
    static constexpr int Ticks = 4;
    Bounds bounds;
    bool set = false;
    bool locked = false;
};
