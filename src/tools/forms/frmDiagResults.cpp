/*
 * Builds the results window from texts the DiagnosticsSession supplies once: a grid of X and Z
 * values over three rows, the session's question and a button row. When the results are not
 * adoptable, Yes is hidden and No becomes a lone OK. The buttons sit in a plain widget without a
 * layout and are placed by hand each time the window is shown. Either button reports to the
 * session and then accepts.
 */
#include "tools/forms/frmDiagResults.h"

#include "tools/DiagnosticsSession.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

frmDiagResults::frmDiagResults(DiagnosticsSession& session, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session) {
    setObjectName(QStringLiteral("frmDiagResults"));
    setWindowTitle(QStringLiteral("Diagnostic Results"));
    // Read once; the labels keep these texts for the window's life.
    const DiagnosticsResultTexts t = session.Results();

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    auto label = [&](const QString& text, const char* name, bool heading, Qt::Alignment align) {
        auto* l = new QLabel(text, this);
        if (name)
            l->setObjectName(QLatin1String(name));
        if (heading)
            l->setFont(bold);
        l->setAlignment(align);
        return l;
    };
    // Row 0 holds the headings over columns 1 and 2, row 1 a rule spanning both, and value rows
    // start at row 2, with captions in column 0 and units in column 3.
    grid->addWidget(label(QStringLiteral("X"), nullptr, true, Qt::AlignCenter), 0, 1);
    grid->addWidget(label(QStringLiteral("Z"), nullptr, true, Qt::AlignCenter), 0, 2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 1, 1, 1, 2);
    const struct {
        const char* row;
        const char* xName;
        const char* zName;
        QString x, z;
        const char* unit;
    } rows[] = {
        {"Unramped:", "lblXUnramped", "lblZUnramped", t.xUnramped, t.zUnramped, "Steps/Sec"},
        {"Ramped:", "lblXRamped", "lblZRamped", t.xRamped, t.zRamped, "Steps/Sec"},
        {"IPM:", "lblXIPM", "lblZIPM", t.xIpm, t.zIpm, "Inches/Min"}};
    int r = 2;
    for (const auto& row : rows) {
        grid->addWidget(label(QLatin1String(row.row), nullptr, true, Qt::AlignRight), r, 0);
        grid->addWidget(label(row.x, row.xName, false, Qt::AlignCenter), r, 1);
        grid->addWidget(label(row.z, row.zName, false, Qt::AlignCenter), r, 2);
        grid->addWidget(label(QLatin1String(row.unit), nullptr, false, Qt::AlignLeft), r, 3);
        ++r;
    }
    grid->setColumnMinimumWidth(1, 80);
    grid->setColumnMinimumWidth(2, 80);
    top->addLayout(grid);
    auto* question = label(t.question, "Label1", true, Qt::AlignCenter);
    question->setWordWrap(true);
    top->addWidget(question);

    // The buttons stand where the window places them, so that OK can be centred alone.
    auto* buttons = new QWidget(this);
    buttons->setMinimumHeight(36);
    cmdYes = new QPushButton(QStringLiteral("&Yes"), buttons);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(QStringLiteral("&No"), buttons);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    // Enter answers No, or OK when Yes is hidden.
    cmdNo->setDefault(true);
    top->addWidget(buttons);
    connect(cmdYes, &QPushButton::clicked, this, [this] { cmdYes_Click(); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { cmdNo_Click(); });
    if (!t.adoptable) {
        cmdYes->hide();
        cmdNo->setText(QStringLiteral("&OK"));
        centreNo_ = true;
    }
    resize(380, 220);
}

void frmDiagResults::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed here because the row's width is known only once the window is laid out. Both buttons
    // take No's hinted width: with a row 360 wide and a width of 75, Yes goes to 97 and No to 188,
    // 16 apart around the centre; alone, OK goes to 142.
    QWidget* row = cmdNo->parentWidget();
    const int w = cmdNo->sizeHint().width();
    const int y = 4;
    if (centreNo_) {
        cmdNo->setGeometry((row->width() - w) / 2, y, w, cmdNo->sizeHint().height());
        return;
    }
    cmdYes->setGeometry(row->width() / 2 - w - 8, y, w, cmdYes->sizeHint().height());
    cmdNo->setGeometry(row->width() / 2 + 8, y, w, cmdNo->sizeHint().height());
}

void frmDiagResults::cmdYes_Click() {
    session_.Yes();
    accept();
}

void frmDiagResults::cmdNo_Click() {
    session_.No();
    accept();
}
