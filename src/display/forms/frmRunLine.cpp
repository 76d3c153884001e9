#include "display/forms/frmRunLine.h"

#include "platform/forms/SelectAllText.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmRunLine::frmRunLine(const QString& currentLineCaption, QString& tag, RunState& run,
                       std::function<void()> markRunFromFirstLine, QWidget* parent)
    : PromptDialog(QStringLiteral("Run From Line #"), parent), tag_(tag), run_(run),
      markRunFromFirstLine_(std::move(markRunFromFirstLine)) {
    setObjectName(QStringLiteral("frmRunLine"));
    Label1 = new QLabel(QStringLiteral("Run from Line #"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtLineNum = new QLineEdit(currentLineCaption, this);
    txtLineNum->setObjectName(QStringLiteral("txtLineNum"));
    txtLineNum->setAlignment(Qt::AlignCenter);
    SelectAllOnFocus(txtLineNum);
    cmdOK = addButton("cmdOK", QStringLiteral("&OK"));
    cmdRunFromFirstLine =
        addButton("cmdRunFromFirstLine", QStringLiteral("Always &Run From 1st Line"));
    cmdCancel = addButton("cmdCancel", QStringLiteral("&Cancel"));
    setDefaultButton(cmdOK);
    setCancelButton(cmdCancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtLineNum, 0, 1);
    grid->addWidget(cmdOK, 0, 2);
    grid->addWidget(cmdRunFromFirstLine, 1, 0, 1, 2);
    grid->addWidget(cmdCancel, 1, 2);

    connect(cmdOK, &QPushButton::clicked, this, &frmRunLine::okClicked);
    connect(cmdRunFromFirstLine, &QPushButton::clicked, this, [this] {
        tag_.clear();
        run_.CurrentLine = 0;
        if (markRunFromFirstLine_)
            markRunFromFirstLine_();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        tag_ = QStringLiteral("CANCEL");
        reject();
    });
}

void frmRunLine::showEvent(QShowEvent* event) {
    PromptDialog::showEvent(event);
    txtLineNum->setFocus();
    SelectAllText(txtLineNum);
}

void frmRunLine::okClicked() {
    const double line = vbVal(txtLineNum->text().trimmed());
    if (line > 1) {
        // The run loop adds 1 before it executes a line; halves go to the even line.
        if (const auto before = toInt32(line - 1)) {
            tag_ = QStringLiteral("USER");
            run_.CurrentLine = *before;
        }
    }
    accept();
}
