#pragma once

// The readings of one query over a range of its indexes, counted into bins of equal width
// between their min and max. The bin count is chosen by the Freedman-Diaconis rule (a width of
// 2 IQR / cbrt(n); Sturges' log2(n) + 1 where the quartiles are equal), kept to
// MinBins..MaxBins, or given. Overloads and not-a-numbers are counted
// beside the bins, never binned. Readings all equal (or one) get MinBins bins around their
// value, the value in the middle one. With limits given, the readings outside are counted too.

#include "readings/readinglimits.h"

#include <cstddef>
#include <vector>

class ReadingSeries;

class Histogram {
public:
    static constexpr int MinBins = 5;
    static constexpr int MaxBins = 100;
    static constexpr int Automatic = 0;

    // Over the readings [from, to) of the series; bins: Automatic, or a count (1 to MaxBins).
    static Histogram of(const ReadingSeries &series, std::size_t from, std::size_t to,
                        int bins = Automatic, const ReadingLimits &limits = {});
    // The Freedman-Diaconis count for these values (finite, any order), kept to the bounds.
    static int automaticBins(std::vector<double> values);

    int bins() const { return int(counts.size()); }
    int count(int bin) const { return counts[std::size_t(bin)]; }
    double binLow(int bin) const { return lowest + bin * width; }
    double binHigh(int bin) const { return bin + 1 == bins() ? highest : binLow(bin + 1); }
    double low() const { return lowest; }
    double high() const { return highest; }
    // The bin with the most readings (the lowest of equals); -1 without bins.
    int fullest() const;

    int binned() const { return values; }
    int overloadsAbove() const { return overloadsHigh; }
    int overloadsBelow() const { return overloadsLow; }
    int notANumbers() const { return noNumbers; }
    // Binned readings and overloads past the limits given.
    int below() const { return belowLimit; }
    int above() const { return aboveLimit; }
    // Of the binned readings; the standard deviation (n - 1) is 0 while n <= 1.
    double mean() const { return average; }
    double standardDeviation() const { return deviation; }

private:
    std::vector<int> counts;
    double lowest = 0;
    double highest = 0;
    double width = 0;
    int values = 0;
    int overloadsHigh = 0;
    int overloadsLow = 0;
    int noNumbers = 0;
    int belowLimit = 0;
    int aboveLimit = 0;
    double average = 0;
    double deviation = 0;
};
