// Up and Down in the command box: the lines sent in this run, as in a shell.
// What is shown replaces the box's text; an edit to a recalled line that is
// not sent goes with it.

#include "ui_vexaeth.h"
#include "window/vexaeth.h"

void VexaEth::recallOlderCommand() {
    if (const auto line = sentCommands.older(ui->Senddata->text()))
        ui->Senddata->setText(*line);
}

void VexaEth::recallNewerCommand() {
    if (const auto line = sentCommands.newer())
        ui->Senddata->setText(*line);
}
