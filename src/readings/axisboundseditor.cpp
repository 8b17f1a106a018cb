/*
 * Shows a small panel over its parent in which two numbers are typed. open() fills and shows it;
 * Enter in either field runs take(), which emits boundsChosen, and Escape closes it without a
 * signal. Both ways out pass through leave(), which hands the focus to the parent, so there must
 * be one.
 */
#include "readings/axisboundseditor.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>

AxisBoundsEditor::AxisBoundsEditor(QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("axisBounds"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(tr("Y axis bounds"));
    lowEdit.setObjectName(QStringLiteral("low"));
    highEdit.setObjectName(QStringLiteral("high"));
    for (QLineEdit *edit : {&lowEdit, &highEdit}) {
        auto *validator = new QDoubleValidator(edit);
        validator->setNotation(QDoubleValidator::ScientificNotation);
        edit->setValidator(validator);
        edit->setToolTip(tr("Enter takes the bounds, Escape leaves them"));
    }
    auto *layout = new QFormLayout(this);
    layout->addRow(tr("&Low"), &lowEdit);
    layout->addRow(tr("&High"), &highEdit);
    connect(&lowEdit, &QLineEdit::returnPressed, this, &AxisBoundsEditor::take);
    connect(&highEdit, &QLineEdit::returnPressed, this, &AxisBoundsEditor::take);
    hide();
}

void AxisBoundsEditor::open(double low, double high) {
    const QLocale locale;
    // Seven significant digits: 0.123456789 appears as 0.1234568. take() reads with the same
    // default locale, so a decimal comma comes back as it went out.
    lowEdit.setText(locale.toString(low, 'g', 7));
    highEdit.setText(locale.toString(high, 'g', 7));
    adjustSize();
    move(4, 4);
    show();
    raise();
    lowEdit.setFocus();
    lowEdit.selectAll();
}

void AxisBoundsEditor::keyPressEvent(QKeyEvent *event) {
    // A line edit leaves Escape unhandled, so it arrives here from either field.
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AxisBoundsEditor::take() {
    const QLocale locale;
    bool lowRead = false;
    bool highRead = false;
    const double low = locale.toDouble(lowEdit.text(), &lowRead);
    const double high = locale.toDouble(highEdit.text(), &highRead);
    // Unreadable or infinite input keeps the panel open, its text untouched.
    if (!lowRead || !highRead || !std::isfinite(low) || !std::isfinite(high))
        return;
    leave();
    emit boundsChosen(low, high);
}

void AxisBoundsEditor::leave() {
    hide();
    parentWidget()->setFocus();
}
