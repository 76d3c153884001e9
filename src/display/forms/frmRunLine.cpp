#include "display/forms/frmRunLine.h"

#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/NumberEntry.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmRunLine::frmRunLine(const QString& currentLineCaption, QString& tag, RunState& run,
                       int32_t programLines, OperatorPrompts& prompts,
                       std::function<void()> markRunFromFirstLine, QWidget* parent)
    : PromptDialog(QStringLiteral("Run From Line #"), parent), tag_(tag), run_(run),
      programLines_(programLines), prompts_(prompts),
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
    // "12,5" would run from line 12: a line that is no number as a whole runs nothing.
    // The line is judged by its own range: a number too large for any line is told so.
    std::optional<double> typed = anyNumericEntry(txtLineNum->text());
    if (!typed && beyondSingleEntry(txtLineNum->text()))
        typed = vbVal(txtLineNum->text()); // beyond a double: an infinity of its sign
    if (!typed) {
        prompts_.messageBox(notNumericMessage(Label1->text(), txtLineNum->text()),
                            MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
        txtLineNum->setFocus();
        SelectAllText(txtLineNum);
        return;
    }
    const double line = *typed;
    // A line before the first would run the whole program without a word; one past the
    // program's last would run nothing and still end as a finished run.
    const std::optional<int32_t> before = toInt32(line - 1);
    const bool pastLast = before && line > 1 && *before >= programLines_;
    if (line < 0 || !before || pastLast) {
        const QString reason =
            line < 0   ? QStringLiteral("there is no line before the first.")
            : pastLast ? QStringLiteral("the program has %1 lines.").arg(programLines_)
                       : QStringLiteral("the number is too large.");
        prompts_.messageBox(Label1->text() + QStringLiteral(" must be a line of the program: ") +
                                reason,
                            MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
        txtLineNum->setFocus();
        SelectAllText(txtLineNum);
        return;
    }
    if (line > 1) {
        // The run loop adds 1 before it executes a line; halves go to the even line.
        tag_ = QStringLiteral("USER");
        run_.CurrentLine = *before;
    }
    accept();
}
