#pragma once

// The small editor in which the operator types a chart's y axis bounds: low and high, Enter to
// take them, Escape to leave them. A frame inside the chart, not a window of its own.

#include <QFrame>
#include <QLineEdit>

class AxisBoundsEditor : public QFrame {
    Q_OBJECT

public:
    explicit AxisBoundsEditor(QWidget *parent);

    // Shows the editor with the axis's bounds, the focus in 'Low'.
    void open(double low, double high);

signals:
    void boundsChosen(double low, double high);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void take();
    void leave();

    QLineEdit lowEdit;
    QLineEdit highEdit;
};
