/*
 * Builds a modal window whose X and Z boxes start with the texts NewToolPosition gives at
 * construction. Accept checks both boxes, and only when both pass does it hand their texts to that
 * object and close as accepted. Cancel closes without telling the object anything.
 */
#include "motion/forms/frmNewToolPos.h"

#include "motion/NewToolPosition.h"
#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/NumberEntry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

frmNewToolPos::frmNewToolPos(NewToolPosition& position, OperatorPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      position_(position), prompts_(prompts) {
    setObjectName(QStringLiteral("frmNewToolPos"));
    setWindowTitle(QStringLiteral("Enter New Tool Position Values:"));
    setModal(true);
    // The starting texts are read once, here; the boxes are not refreshed from the object later.
    txtNewToolXPos = new QLineEdit(position_.xText(), this);
    txtNewToolXPos->setObjectName(QStringLiteral("txtNewToolXPos"));
    txtNewToolZPos = new QLineEdit(position_.zText(), this);
    txtNewToolZPos->setObjectName(QStringLiteral("txtNewToolZPos"));
    for (QLineEdit* box : {txtNewToolXPos, txtNewToolZPos}) {
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(100);
        SelectAllOnFocus(box);
    }
    cmdAccept = new QPushButton(QStringLiteral("&Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdAccept->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("X-Position:"), this), 0, 0, Qt::AlignRight);
    boxes->addWidget(txtNewToolXPos, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Z-Position:"), this), 1, 0, Qt::AlignRight);
    boxes->addWidget(txtNewToolZPos, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(boxes);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);
    // The X box is the one asked to hold the focus when the window opens.
    txtNewToolXPos->setFocus();

    connect(cmdAccept, &QPushButton::clicked, this, [this] {
        // A position typed with a decimal comma would load its whole part into the counters:
        // such a box is named and nothing is loaded.
        // So is one beyond the axis's step counter, which would load as 0.
        for (const auto& [label, box] :
             {std::pair<const char*, QLineEdit*>{"X-Position", txtNewToolXPos},
              {"Z-Position", txtNewToolZPos}}) {
            // X is checked before Z, and the first refusal ends the click. Unlike Move To Point,
            // both boxes always get both checks.
            const std::optional<double> number = numericEntry(box->text());
            std::optional<QString> refusal;
            if (!number)
                refusal = notNumericMessage(QLatin1String(label), box->text());
            else
                refusal = position_.beyondCounter(QLatin1String(label), box == txtNewToolXPos,
                                                  static_cast<float>(*number));
            if (!refusal)
                continue;
            // After the message, the refused box takes the focus with its text selected.
            prompts_.messageBox(*refusal, MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
            box->setFocus();
            box->selectAll();
            return;
        }
        // The raw texts are passed on; the window closes as accepted only after the object has
        // them.
        position_.accept(txtNewToolXPos->text(), txtNewToolZPos->text());
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}
