#pragma once

// The readout above the charts: each query's latest reading in large digits, to be read from
// across the bench, with its unit; "OVLD" for an overload, "----" for a not-a-number. A query
// whose limit test failed reads in the failing colour and says "Fail". Its digits are at least
// MinDigitPixels high and grow with the window. Screen readers get each query as a label whose
// name changes with the reading, without being told of each change.

#include <QLabel>
#include <QWidget>

#include <array>

class ReadingsRun;
class RunLimits;

class Readout : public QWidget {
    Q_OBJECT

public:
    static constexpr int MinDigitPixels = 48;
    // The digits' height as a share of the readout's width, as it grows past the window's
    // default width.
    static constexpr double DigitShareOfWidth = 0.048;

    Readout(const ReadingsRun *observed, const RunLimits *tests, QWidget *parent = nullptr);

    // Shows the latest readings; a label changes only where its text does.
    void refresh();
    QLabel *value(int query) const { return values[std::size_t(query - 1)]; }
    QLabel *caption(int query) const { return captions[std::size_t(query - 1)]; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitDigits();

    const ReadingsRun *run = nullptr;
    const RunLimits *limits = nullptr;
    std::array<QLabel *, 3> captions{};
    std::array<QLabel *, 3> values{};
    int digitPixels = 0;
};
