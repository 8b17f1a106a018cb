#pragma once

// One query's place among the charts: its strip chart or its histogram, swapped by a button on
// the chart ("Histogram") or a key (Ctrl+1 for query 1 ...), each chart on its own.

#include <QAction>
#include <QStackedWidget>
#include <QToolButton>

class HistogramChart;
class StripChart;

class ChartStack : public QStackedWidget {
    Q_OBJECT

public:
    ChartStack(StripChart *strip, HistogramChart *histogram, int query, QWidget *parent = nullptr);

    bool histogramShown() const { return toggle.isChecked(); }
    void showHistogram(bool shown);
    QAction *histogramAction() { return &toggle; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    StripChart *stripChart = nullptr;
    HistogramChart *histogramChart = nullptr;
    QAction toggle{this};
    QToolButton button{this};
};
