#pragma once

#include "display/forms/frmInteractiveCmd.h"
#include "OnModal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

// Run > Interactive Command with one line typed and accepted, the window then closed, as the
// operator does; whether the window was shown. `Rig`: a main window rig with its actions.
template <class Rig> bool typeOneLine(Rig& r, const QString& line) {
    bool shown = false;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        shown = true;
        dialog->txtInteractiveCmd->setText(line);
        dialog->cmdAccept->click();
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    return shown;
}
