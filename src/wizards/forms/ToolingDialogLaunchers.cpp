/*
 * LatheToolingScreen passes each change on to the lathe screen and then asks the picture widget to
 * repaint. ToolingDialogLaunchers builds a fresh part context from the records and services at
 * each show. It opens the chosen dialog modally as a local object, which is destroyed when exec
 * returns.
 */
#include "wizards/forms/ToolingDialogLaunchers.h"

#include "display/LatheScreen.h"
#include "wizards/forms/frmBlankSize.h"
#include "wizards/forms/frmToolChest.h"
#include "wizards/forms/frmToolStart.h"

#include <QWidget>

void LatheToolingScreen::repaint() {
    // The QPointer is null once the widget is gone, and then nothing repaints.
    if (picture_)
        picture_->update();
}

void LatheToolingScreen::ComputeLatheScreenScale(bool noRedraw) {
    screen_.ComputeLatheScreenScale(noRedraw);
    repaint();
}

void LatheToolingScreen::PlaceToolImage() {
    screen_.PlaceToolImage();
    repaint();
}

void LatheToolingScreen::UpdateMainToolPicture() {
    screen_.ShowToolPicture();
    screen_.StretchToolImage();
    repaint();
}

void ToolingDialogLaunchers::show(Dialog dialog) {
    // Built before the switch, so even a dialog that goes to the fallback gets a context made.
    partsetup::Context part{r_.settings, r_.part, s_.editor, s_.setup, s_.screen, s_.prompts};
    switch (dialog) {
    case Dialog::MaterialSize: {
        frmBlankSize window(part, owner_);
        window.exec();
        return;
    }
    case Dialog::ToolStart: {
        frmToolStart window(part, owner_);
        window.exec();
        return;
    }
    case Dialog::ToolChest: {
        // The tool chest takes its own two groups of records and services rather than the part
        // context.
        frmToolChest window({r_.tools, r_.machine, r_.settings, s_.prompts, s_.changer},
                            {{s_.screen, s_.setup, s_.status},
                             s_.editor,
                             s_.turret,
                             s_.files,
                             s_.paths,
                             r_.fileAccessed,
                             r_.operations},
                            owner_);
        window.exec();
        return;
    }
    default:
        // Every dialog not listed here goes to the fallback launchers.
        fallback_.show(dialog);
        return;
    }
}
