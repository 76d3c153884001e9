/*
 * Builds the Grid dialog around a GridDialogState loaded from the view. The radio buttons and the
 * switch pass each click to the grid-dialog functions, and showState then repaints the widgets
 * from the changed state; the spacing texts are read only when Accept is pressed. Accept asks
 * acceptGridDialog to check and apply them. A refusal is shown and the dialog stays open, while
 * success redraws the lathe screen and closes the dialog.
 */
#include "display/forms/frmGridMenu.h"

#include "display/LatheScreen.h"
#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/NumberEntry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmGridMenu::frmGridMenu(ViewWindow& view, LatheScreen& screen, OperatorPrompts& prompts,
                         QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), view_(view),
      screen_(screen), prompts_(prompts), state_(loadGridDialog(view)) {
    setObjectName(QStringLiteral("frmGridMenu"));
    setWindowTitle(QStringLiteral("Grid"));
    setModal(true);

    // Created without a parent; the layouts set on this dialog take the widgets over.
    optUserGrid = new QRadioButton(QStringLiteral("User Grid"));
    optAutoGrid = new QRadioButton(QStringLiteral("Auto Grid"));
    auto* modes = new QGroupBox;
    auto* modeLayout = new QVBoxLayout(modes);
    modeLayout->addWidget(optUserGrid);
    modeLayout->addWidget(optAutoGrid);

    Label1 = new QLabel(QStringLiteral("Minor Grid:"));
    txtMinorGrid = new QLineEdit;
    Label2 = new QLabel(QStringLiteral("Major Grid:"));
    txtMajorGrid = new QLineEdit;
    for (QLineEdit* box : {txtMinorGrid, txtMajorGrid}) {
        box->setAlignment(Qt::AlignCenter);
        SelectAllOnFocus(box);
    }
    chkShowGrid = new QCheckBox(QStringLiteral("Show Grid"));
    QFont bold = chkShowGrid->font();
    bold.setBold(true);
    chkShowGrid->setFont(bold);

    cmdAccept = new QPushButton(QStringLiteral("&Accept"));
    cmdAccept->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(txtMinorGrid, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(txtMajorGrid, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modes);
    layout->addLayout(fields);
    layout->addWidget(chkShowGrid);
    layout->addLayout(buttons);

    // Set once here and never in showState, so a click on a mode or on the switch keeps any
    // spacing the operator has typed.
    txtMinorGrid->setText(state_.minorText);
    txtMajorGrid->setText(state_.majorText);
    showState();

    connect(chkShowGrid, &QCheckBox::clicked, this, [this](bool checked) {
        gridShowClicked(state_, checked, view_);
        showState();
    });
    connect(optAutoGrid, &QRadioButton::clicked, this, [this] {
        gridModeClicked(state_, true);
        showState();
    });
    connect(optUserGrid, &QRadioButton::clicked, this, [this] {
        gridModeClicked(state_, false);
        showState();
    });
    connect(cmdAccept, &QPushButton::clicked, this, &frmGridMenu::acceptClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The radio buttons and the switch are set from state_ rather than left as clicked, so the widgets
// show whatever the handler decided, even where it differs from the click.
void frmGridMenu::showState() {
    optAutoGrid->setChecked(state_.autoGrid);
    optUserGrid->setChecked(!state_.autoGrid);
    chkShowGrid->setChecked(state_.showGrid);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(txtMinorGrid),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(txtMajorGrid)})
        w->setEnabled(state_.spacingEnabled);
    optAutoGrid->setEnabled(state_.optionsEnabled);
    optUserGrid->setEnabled(state_.optionsEnabled);
}

void frmGridMenu::acceptClicked() {
    state_.minorText = txtMinorGrid->text();
    state_.majorText = txtMajorGrid->text();
    if (const auto refusal = acceptGridDialog(state_, view_)) {
        prompts_.messageBox(*refusal, MsgButtons::OkOnly, MsgIcon::Exclamation,
                            QStringLiteral("Grid"));
        // The box named, when it is the major spacing that is no number.
        const bool major = numericEntry(state_.minorText) && !numericEntry(state_.majorText);
        (major ? txtMajorGrid : txtMinorGrid)->setFocus();
        return;
    }
    // Redrawn only after an accepted check; Cancel closes without a redraw.
    screen_.RedrawLatheScreen();
    accept();
}
