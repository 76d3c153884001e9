/*
 * Builds the modeless Find/Replace tool window and forwards its buttons to the FindReplace object.
 * Find Next and Replace All pass the find text and the whole-word box; Replace This and Replace
 * All also pass the replacement text. Replacing starts disabled, and the Allow Replace box or
 * allowReplace turns it on. The find box starts with the program text's last find text. Every way
 * of closing reaches done, which schedules the window's deletion.
 */
#include "mainwindow/forms/frmFindReplace.h"

#include "mainwindow/FindReplace.h"
#include "settings/ProgramText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Names any widget and returns it typed as given, so member pointers can be set and named in one
// expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

frmFindReplace::frmFindReplace(FindReplace& search, ProgramText& program, QWidget* mainWindow)
    : QDialog(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      search_(search), program_(program), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frmFindReplace"));
    setWindowTitle(QStringLiteral(" Find/Replace"));
    setModal(false);

    Label1 = named(new QLabel(QStringLiteral("&Find What:"), this), "Label1");
    txtFindWhat = named(new QLineEdit(this), "txtFindWhat");
    Label1->setBuddy(txtFindWhat);
    Label2 = named(new QLabel(QStringLiteral("Replace &With:"), this), "Label2");
    txtReplaceWith = named(new QLineEdit(this), "txtReplaceWith");
    Label2->setBuddy(txtReplaceWith);
    chkReplace = named(new QCheckBox(QStringLiteral("Allow Replace"), this), "chkReplace");
    chkWholeWord =
        named(new QCheckBox(QStringLiteral("Find Whole Word &Only"), this), "chkWholeWord");
    cmdFindNext = named(new QPushButton(QStringLiteral("Find &Next"), this), "cmdFindNext");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdReplace = named(new QPushButton(QStringLiteral("&Replace This"), this), "cmdReplace");
    cmdReplaceAll = named(new QPushButton(QStringLiteral("Replace &All"), this), "cmdReplaceAll");
    cmdFindNext->setDefault(true);
    // Only Find Next answers Enter. The other buttons do not become the default when they get the
    // focus, so Enter never replaces by accident.
    for (QPushButton* b : {cmdCancel, cmdReplace, cmdReplaceAll})
        b->setAutoDefault(false);

    auto* boxes = new QGridLayout;
    boxes->addWidget(Label1, 0, 0);
    boxes->addWidget(txtFindWhat, 0, 1);
    boxes->addWidget(Label2, 1, 0);
    boxes->addWidget(txtReplaceWith, 1, 1);
    boxes->addWidget(chkReplace, 2, 1);
    boxes->addWidget(chkWholeWord, 3, 1);
    txtFindWhat->setMinimumWidth(220);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdFindNext, cmdCancel, cmdReplace, cmdReplaceAll})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(boxes);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);

    // Replacing stays off until the operator ticks the box or allowReplace is called.
    setReplaceEnabled(false);
    txtFindWhat->setText(program_.FindWhatText);

    // clicked fires only on the operator's click, not on setChecked. For that reason allowReplace
    // enables the controls itself.
    connect(chkReplace, &QCheckBox::clicked, this, &frmFindReplace::chkReplace_Click);
    connect(cmdFindNext, &QPushButton::clicked, this,
            [this] { search_.FindNext(txtFindWhat->text(), chkWholeWord->isChecked()); });
    connect(cmdReplace, &QPushButton::clicked, this,
            [this] { search_.ReplaceThis(txtFindWhat->text(), txtReplaceWith->text()); });
    connect(cmdReplaceAll, &QPushButton::clicked, this, [this] {
        search_.ReplaceAll(txtFindWhat->text(), txtReplaceWith->text(), chkWholeWord->isChecked());
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFindReplace::done(int result) {
    // Cancel, Esc and the close box all unload the window.
    QDialog::done(result);
    // Deletion waits until control returns to the event loop, so done and its callers finish with
    // a live window. Nothing may use the window after it closes.
    deleteLater();
}

void frmFindReplace::setReplaceEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(cmdReplace), static_cast<QWidget*>(cmdReplaceAll),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(txtReplaceWith)})
        w->setEnabled(enabled);
}

void frmFindReplace::chkReplace_Click() {
    // The new state is the opposite of Replace All's current state, not read from the tick box.
    // The two agree as long as every change goes through this method or allowReplace.
    setReplaceEnabled(!cmdReplaceAll->isEnabled());
}

// Ticks the box and enables replacing directly, then fills in the last replacement text.
void frmFindReplace::allowReplace() {
    chkReplace->setChecked(true);
    setReplaceEnabled(true);
    txtReplaceWith->setText(program_.ReplaceWithText);
}

void frmFindReplace::showOverMainWindow() {
    // Only a window that was hidden before this call is centred across the main window, keeping
    // its own y. Example: a main frame at left 100 and 800 wide with this window 300 wide gives
    // left 100 + 250 = 350. A window already showing is only raised and stays where the operator
    // put it.
    const bool first = !isVisible();
    show();
    raise();
    activateWindow();
    if (first && mainWindow_) {
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + (main.width() - frameGeometry().width()) / 2, y());
    }
}
