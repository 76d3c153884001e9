/*
 * Runs the taper and arc roughing wizard. The constructor builds the entry column beside the
 * preview picture and program text from buildProgramPane, and the Taper/Arc and Diameters/X
 * choices relabel, enable or show the entries that apply. cmdCompute_Click checks those entries
 * into one message, then fills a roughing::Request and computes the length and angle with
 * ComputeTaperLengthAngle or ComputeArcLengthAngle. It writes them back with the other form of the
 * X entries, and GenerateRoughingGCode draws into the picture and returns the program. Copy and
 * Paste take the program text from the pane, and Exit only hides the window, so the entries remain
 * for the next show.
 */
#include "wizards/forms/frmTapering.h"

#include "platform/OperatorPrompts.h"
#include "settings/VbValue.h"
#include "wizards/EntryText.h"
#include "wizards/forms/PreviewBox.h"
#include "wizards/forms/WizardWindow.h"
#include "wizards/ProgramEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using wizardwindow::named;

// The first button of each pair starts checked. Each pair sits in its own group box, so the pairs
// choose independently of one another.
QGroupBox* optionPair(const QString& title, QRadioButton* a, QRadioButton* b) {
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    row->addWidget(a);
    row->addWidget(b);
    a->setChecked(true);
    return box;
}

// Validation messages are joined with CR LF, one line per problem.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

frmTapering::frmTapering(const QString& units, ProgramEditor& editor, OperatorPrompts& prompts,
                         QWidget* parent)
    : QDialog(parent), units_(units), editor_(editor), prompts_(prompts) {
    setObjectName(QStringLiteral("frmTapering"));
    setWindowTitle(QStringLiteral(" Taper & Arc Roughing"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    optTaper = named(new QRadioButton(QStringLiteral("Taper")), "optTaper");
    OptArc = named(new QRadioButton(QStringLiteral("Arc")), "OptArc");
    optConcave = named(new QRadioButton(QStringLiteral("Concave")), "optConcave");
    optConvex = named(new QRadioButton(QStringLiteral("Convex")), "optConvex");
    optExternal = named(new QRadioButton(QStringLiteral("External Taper")), "optExternal");
    optInternal = named(new QRadioButton(QStringLiteral("Internal Taper")), "optInternal");
    optDiameters = named(new QRadioButton(QStringLiteral("Diameters")), "optDiameters");
    optXValues = named(new QRadioButton(QStringLiteral("Starting/Ending X")), "optXValues");

    auto* left = new QVBoxLayout;
    left->addWidget(optionPair(QStringLiteral(" Type of Roughing "), optTaper, OptArc));
    fraTypeOfArc = optionPair(QStringLiteral(" Type of Arc "), optConcave, optConvex);
    fraTypeOfArc->setObjectName(QStringLiteral("fraTypeOfArc"));
    left->addWidget(fraTypeOfArc);
    // The untitled, flat box only keeps the two side buttons together as one exclusive pair.
    auto* sideBox = optionPair(QString(), optExternal, optInternal);
    sideBox->setFlat(true);
    left->addWidget(sideBox);

    auto* grid = new QGridLayout;
    int row = 0;
    // `r` is the row counter of whichever grid is passed, so each grid keeps its own count.
    const auto add = [&](QGridLayout* g, int& r, QLabel* label, QLineEdit* box) {
        g->addWidget(label, r, 0);
        g->addWidget(box, r, 1);
        ++r;
    };
    lblStartZ = named(new QLabel(QStringLiteral("Start of Taper (Z-Axis)")), "lblStartZ");
    lblEndZ = named(new QLabel(QStringLiteral("End of Taper (Z-Axis)")), "lblEndZ");
    txtStartingZ = wizardwindow::entryBox("txtStartingZ", QStringLiteral("0"));
    txtEndingZ = wizardwindow::entryBox("txtEndingZ", QStringLiteral("0"));
    add(grid, row, lblStartZ, txtStartingZ);
    add(grid, row, lblEndZ, txtEndingZ);
    chkExtendRoughCuts =
        named(new QCheckBox(QStringLiteral("Extend Cuts to:   (Z-Axis)")), "chkExtendRoughCuts");
    txtExtendZCut = wizardwindow::entryBox("txtExtendZCut", QStringLiteral("0.05"));
    // The box stays disabled until chkExtendRoughCuts is checked, through the toggled connection
    // below.
    txtExtendZCut->setEnabled(false);
    grid->addWidget(chkExtendRoughCuts, row, 0);
    grid->addWidget(txtExtendZCut, row++, 1);
    left->addLayout(grid);

    auto* xFrame = new QGroupBox(QStringLiteral(" Diameters of Taper or Starting X and Angle "));
    auto* xGrid = new QGridLayout(xFrame);
    int xRow = 0;
    xGrid->addWidget(optDiameters, xRow, 0);
    xGrid->addWidget(optXValues, xRow++, 1);
    optDiameters->setChecked(true);
    lblStartDiameter = named(new QLabel(QStringLiteral("Start Diameter")), "lblStartDiameter");
    lblEndDiameter = named(new QLabel(QStringLiteral("End Diameter")), "lblEndDiameter");
    lblStartX = named(new QLabel(QStringLiteral("Start of Taper (X-Axis)")), "lblStartX");
    lblEndX = named(new QLabel(QStringLiteral("End of Taper (X-Axis)")), "lblEndX");
    txtSmallDiameter = wizardwindow::entryBox("txtSmallDiameter", QStringLiteral("0"));
    txtLargeDiameter = wizardwindow::entryBox("txtLargeDiameter", QStringLiteral("0"));
    txtStartingX = wizardwindow::entryBox("txtStartingX", QStringLiteral("0"));
    txtEndingX = wizardwindow::entryBox("txtEndingX", QStringLiteral("0"));
    add(xGrid, xRow, lblStartDiameter, txtSmallDiameter);
    add(xGrid, xRow, lblEndDiameter, txtLargeDiameter);
    add(xGrid, xRow, lblStartX, txtStartingX);
    add(xGrid, xRow, lblEndX, txtEndingX);
    lblArcRadius = named(new QLabel(QStringLiteral("Radius of Arc")), "lblArcRadius");
    txtArcRadius = wizardwindow::entryBox("txtArcRadius", QStringLiteral("0"));
    add(xGrid, xRow, lblArcRadius, txtArcRadius);
    left->addWidget(xFrame);

    auto* computed = new QGroupBox(QStringLiteral(" Computed Values "));
    auto* cGrid = new QGridLayout(computed);
    int cRow = 0;
    lblAngle = named(new QLabel(QStringLiteral("Angle of Taper (0-90)")), "lblAngle");
    lblLength = named(new QLabel(QStringLiteral("Length of Taper")), "lblLength");
    txtAngle = wizardwindow::entryBox("txtAngle", QStringLiteral("0"));
    txtLengthOfTaper = wizardwindow::entryBox("txtLengthOfTaper", QStringLiteral("0"));
    // Angle and length are outputs written by cmdCompute_Click, so they stay disabled.
    for (QWidget* w : {static_cast<QWidget*>(lblAngle), static_cast<QWidget*>(lblLength),
                       static_cast<QWidget*>(txtAngle), static_cast<QWidget*>(txtLengthOfTaper)})
        w->setEnabled(false);
    add(cGrid, cRow, lblAngle, txtAngle);
    add(cGrid, cRow, lblLength, txtLengthOfTaper);
    left->addWidget(computed);

    auto* feeds = new QGroupBox(QStringLiteral(" Feed Rates "));
    auto* fGrid = new QGridLayout(feeds);
    int fRow = 0;
    txtFeedRateRough = wizardwindow::entryBox("txtFeedRateRough", QStringLiteral("0"));
    txtFeedRateFinish = wizardwindow::entryBox("txtFeedRateFinish", QStringLiteral("0"));
    add(fGrid, fRow, new QLabel(QStringLiteral("Roughing Feed Rate")), txtFeedRateRough);
    add(fGrid, fRow, new QLabel(QStringLiteral("Finishing Pass Feed Rate")), txtFeedRateFinish);
    left->addWidget(feeds);

    auto* passes = new QGridLayout;
    int pRow = 0;
    // The default depth .02 is above the default clearance .003, as cmdCompute_Click requires.
    txtDepthPerPass = wizardwindow::entryBox("txtDepthPerPass", QStringLiteral(".02"));
    txtFinishingClearance = wizardwindow::entryBox("txtFinishingClearance", QStringLiteral(".003"));
    add(passes, pRow, new QLabel(QStringLiteral("Cut Depth Per Pass")), txtDepthPerPass);
    add(passes, pRow, new QLabel(QStringLiteral("Finishing Pass Clearance")),
        txtFinishingClearance);
    left->addLayout(passes);
    auto* checks = new QHBoxLayout;
    chkBidirectional =
        named(new QCheckBox(QStringLiteral("Bidirectional  Cutting ?")), "chkBidirectional");
    chkArrows = named(new QCheckBox(QStringLiteral("Display Arrows ?")), "chkArrows");
    checks->addWidget(chkBidirectional);
    checks->addWidget(chkArrows);
    left->addLayout(checks);
    left->addStretch();

    // The pane supplies the preview picture, the program text and the compute, copy, paste and
    // exit buttons around the left column.
    const wizardwindow::ProgramPane pane =
        wizardwindow::buildProgramPane(this, left, QSize(360, 240), 300);
    Picture1 = pane.picture;
    txtGCode = pane.text;

    connect(optTaper, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optTaper_Click();
    });
    connect(OptArc, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptArc_Click();
    });
    // The handler is connected to every toggle, on and off, because it reads the checked state
    // itself.
    connect(optDiameters, &QRadioButton::toggled, this, [this](bool) { optDiameters_Click(); });
    connect(chkExtendRoughCuts, &QCheckBox::toggled, txtExtendZCut, &QLineEdit::setEnabled);
    connect(pane.compute, &QPushButton::clicked, this, &frmTapering::cmdCompute_Click);
    connect(pane.copy, &QPushButton::clicked, this, &frmTapering::cmdCopyGCode_Click);
    connect(pane.paste, &QPushButton::clicked, this, &frmTapering::cmdPaste_Click);
    // Exit hides rather than rejects, so the window and its entries remain for the next show.
    connect(pane.exit, &QPushButton::clicked, this, &QDialog::hide);

    // The taper labels and the diameter entries are set before the size is fixed from sizeHint.
    optTaper_Click();
    optDiameters_Click();
    setFixedSize(sizeHint());
}

// The computed angle and length go back to 0 because they belong to the mode that was left.
void frmTapering::optTaper_Click() {
    for (QWidget* w : {static_cast<QWidget*>(lblArcRadius), static_cast<QWidget*>(txtArcRadius),
                       static_cast<QWidget*>(fraTypeOfArc), static_cast<QWidget*>(optConcave),
                       static_cast<QWidget*>(optConvex)})
        w->setEnabled(false);
    optInternal->setText(QStringLiteral("Internal Taper"));
    optExternal->setText(QStringLiteral("External Taper"));
    lblAngle->setText(QStringLiteral("Angle of Taper (0-90)"));
    lblLength->setText(QStringLiteral("Length of Taper"));
    lblStartZ->setText(QStringLiteral("Start of Taper (Z-Axis)"));
    lblEndZ->setText(QStringLiteral("End of Taper (Z-Axis)"));
    lblStartX->setText(QStringLiteral("Start of Taper (X-Axis)"));
    lblEndX->setText(QStringLiteral("End of Taper (X-Axis)"));
    txtAngle->setText(QStringLiteral("0"));
    txtLengthOfTaper->setText(QStringLiteral("0"));
}

void frmTapering::OptArc_Click() {
    for (QWidget* w : {static_cast<QWidget*>(lblArcRadius), static_cast<QWidget*>(txtArcRadius),
                       static_cast<QWidget*>(fraTypeOfArc), static_cast<QWidget*>(optConcave),
                       static_cast<QWidget*>(optConvex)})
        w->setEnabled(true);
    optInternal->setText(QStringLiteral("Inside Arc"));
    optExternal->setText(QStringLiteral("Outside Arc"));
    lblAngle->setText(QStringLiteral("Angle of Arc"));
    lblLength->setText(QStringLiteral("Length of Arc"));
    lblStartZ->setText(QStringLiteral("Start of Arc (Z-Axis)"));
    lblEndZ->setText(QStringLiteral("End of Arc (Z-Axis)"));
    lblStartX->setText(QStringLiteral("Start of Arc (X-Axis)"));
    lblEndX->setText(QStringLiteral("End of Arc (X-Axis)"));
    txtAngle->setText(QStringLiteral("0"));
    txtLengthOfTaper->setText(QStringLiteral("0"));
}

// Only one pair of X entries shows at a time. The hidden pair keeps its text, and cmdCompute_Click
// overwrites it with the converted values.
void frmTapering::optDiameters_Click() {
    const bool diameters = optDiameters->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(txtSmallDiameter), static_cast<QWidget*>(txtLargeDiameter),
          static_cast<QWidget*>(lblStartDiameter), static_cast<QWidget*>(lblEndDiameter)})
        w->setVisible(diameters);
    for (QWidget* w : {static_cast<QWidget*>(txtStartingX), static_cast<QWidget*>(txtEndingX),
                       static_cast<QWidget*>(lblStartX), static_cast<QWidget*>(lblEndX)})
        w->setVisible(!diameters);
}

void frmTapering::cmdCompute_Click() {
    using namespace roughing;
    const bool arc = OptArc->isChecked();
    const bool diameters = optDiameters->isChecked();
    QString problems;
    // A number beyond single precision is refused by name: the wizard would compute with 0.
    const auto fits = [&](QLineEdit* box, const char* field) {
        if (!beyondSingle(box->text()))
            return true;
        problems += beyondSingleMessage(QLatin1String(field)) + kCrLf;
        return false;
    };
    // The entry must be numeric, and only then is it checked for single precision, so each field
    // gets at most one of the two messages.
    const auto need = [&](QLineEdit* box, const char* message, const char* field) {
        if (!anyNumericEntry(box->text()))
            problems += QLatin1String(message) + kCrLf;
        else
            fits(box, field);
    };
    need(txtStartingZ, "The Starting Z Coordinate is required and must be numeric.",
         "The Starting Z Coordinate");
    need(txtEndingZ, "The Ending Z Coordinate is required and must be numeric.",
         "The Ending Z Coordinate");
    // The extension is checked even while it is switched off and its box is disabled.
    need(txtExtendZCut, "The Extend Rough Cuts (Z-Axis) is required and must be numeric.",
         "The Extend Rough Cuts (Z-Axis)");
    // In inches a feed's word is ten times the feed, which must hold in single precision too.
    const bool millimetres = units_.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    // A feed already refused for its own size gets no second message about its word.
    const auto needFeed = [&](QLineEdit* box, const char* message, const char* field) {
        need(box, message, field);
        if (!beyondSingle(box->text()) && feedBeyondSingle(box->text(), millimetres))
            problems += feedBeyondSingleMessage(QLatin1String(field)) + kCrLf;
    };
    needFeed(txtFeedRateRough, "The Roughing Feed Rate must be numeric.", "The Roughing Feed Rate");
    needFeed(txtFeedRateFinish, "The Finishing Pass Feed Rate must be numeric.",
             "The Finishing Pass Feed Rate");
    // Start and end X may not be negative. The diameters below are only required to be numeric,
    // and their sign is not checked.
    const auto notNegative = [&](QLineEdit* box, const char* required, const char* negative,
                                 const char* field) {
        const auto v = anyNumericEntry(box->text());
        if (!v)
            problems += QLatin1String(required) + kCrLf;
        else if (*v < 0)
            problems += QLatin1String(negative) + kCrLf;
        else
            fits(box, field);
    };
    if (diameters) {
        need(txtSmallDiameter, "The Small Diameter is required and must be numeric.",
             "The Small Diameter");
        need(txtLargeDiameter, "The Large Diameter is required and must be numeric.",
             "The Large Diameter");
    } else {
        notNegative(txtStartingX, "The Starting X Coordinate is required and must be numeric.",
                    "The Starting X Coordinate must not be negative.", "The Starting X Coordinate");
        notNegative(txtEndingX, "The Ending X Coordinate is required and must be numeric.",
                    "The Ending X Coordinate must not be negative.", "The Ending X Coordinate");
    }
    // The depth, the clearance and the radius are judged as the wizard computes with them, in
    // single precision: a depth too small to hold there is 0.
    if (arc) {
        // The radius is checked only for arcs. A radius too large for single precision gets only
        // the size message, not the greater-than-0 one.
        const auto r = anyNumericEntry(txtArcRadius->text());
        if (!r)
            problems += QStringLiteral("Arc Radius is required and must be numeric.") + kCrLf;
        else if (fits(txtArcRadius, "Arc Radius") && entryValue(txtArcRadius->text()) <= 0)
            problems += QStringLiteral("Arc Radius must be greater than 0.") + kCrLf;
    }
    const auto depthEntry = anyNumericEntry(txtDepthPerPass->text());
    const bool depthFits = depthEntry && fits(txtDepthPerPass, "Cutting Depth Per Pass");
    // The depth is 0 when it is missing or too large for single precision.
    const float depth = depthFits ? entryValue(txtDepthPerPass->text()) : 0.0f;
    if (!depthEntry)
        problems +=
            QStringLiteral("Cutting Depth Per Pass is required and must be numeric.") + kCrLf;
    else if (depthFits && depth <= 0)
        problems += QStringLiteral("Cutting Depth Per Pass must be greater than 0.") + kCrLf;
    const auto clearanceEntry = anyNumericEntry(txtFinishingClearance->text());
    if (!clearanceEntry)
        problems +=
            QStringLiteral("Finishing Pass Clearance is required and must be numeric.") + kCrLf;
    else if (fits(txtFinishingClearance, "Finishing Pass Clearance")) {
        // The clearance comparison runs with a depth that fit, or with no depth at all. In that
        // case the depth is 0, so any clearance of 0 or more fails. A depth refused for its size
        // skips the comparison. The depth must be strictly greater: .02 with .003 passes, and .02
        // with .02 fails.
        if (*clearanceEntry < 0)
            problems +=
                QStringLiteral("Finishing Pass Clearance cannot not be lsess than 0.") + kCrLf;
        else if ((depthFits || !depthEntry) && !(depth > entryValue(txtFinishingClearance->text())))
            problems += QStringLiteral("Finishing Pass Clearance must be less than the Cutting "
                                       "Depth Per Pass.") +
                        kCrLf;
    }
    // All problems are shown together, and nothing is cleared or computed while any remain.
    if (!problems.isEmpty()) {
        prompts_.messageBox(problems, MsgButtons::OkCancel, MsgIcon::Exclamation, title());
        return;
    }

    // The old picture and program are cleared before computing, so a geometry failure below leaves
    // both empty.
    Picture1->picture().clear();
    Picture1->update();
    txtGCode->clear();
    Request r;
    r.arc = arc;
    r.external = optExternal->isChecked();
    r.convex = optConvex->isChecked();
    r.startZ = entryValue(txtStartingZ->text());
    r.endZ = entryValue(txtEndingZ->text());
    r.extendZ = entryValue(txtExtendZCut->text());
    // Feeds are taken as absolute values, so -5 works as 5.
    r.feedRough = std::fabs(entryValue(txtFeedRateRough->text()));
    r.feedFinish = std::fabs(entryValue(txtFeedRateFinish->text()));
    if (arc)
        r.arcRadius = entryValue(txtArcRadius->text());
    if (diameters) {
        // Diameters are halved into X values: diameters 1 and 2 give startX 0.5 and endX 1.
        r.startX = entryValue(txtSmallDiameter->text()) / 2;
        r.endX = entryValue(txtLargeDiameter->text()) / 2;
    } else {
        r.startX = entryValue(txtStartingX->text());
        r.endX = entryValue(txtEndingX->text());
    }
    r.geometry = arc ? ComputeArcLengthAngle(r.startX, r.startZ, r.endX, r.endZ, r.arcRadius,
                                             r.external, r.convex, prompts_)
                     : ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
    // Any status other than Good stops here, with the computed boxes unchanged and the picture and
    // program empty.
    if (r.geometry.status != Good)
        return;
    txtAngle->setText(plainSingle(r.geometry.angle));
    txtLengthOfTaper->setText(plainSingle(r.geometry.length));
    // The halved diameters are written into the hidden X boxes, so both forms of the entries stay
    // in step.
    if (diameters) {
        txtStartingX->setText(plainSingle(r.startX));
        txtEndingX->setText(plainSingle(r.endX));
    } else {
        // The diameter boxes take the larger and the smaller, whichever end they belong to.
        const auto twice = [](QLineEdit* box) {
            return plainSingle(
                static_cast<float>(roundDecimalsHalfEven(2.0 * entryValue(box->text()), 4)));
        };
        const bool startLarger = r.startX >= r.endX;
        txtLargeDiameter->setText(twice(startLarger ? txtStartingX : txtEndingX));
        txtSmallDiameter->setText(twice(startLarger ? txtEndingX : txtStartingX));
    }
    // Depth and clearance are read again from their text, which was validated above.
    r.depthPerPass = entryValue(txtDepthPerPass->text());
    r.clearance = entryValue(txtFinishingClearance->text());
    r.bidirectional = chkBidirectional->isChecked();
    r.arrows = chkArrows->isChecked();
    r.extendCuts = chkExtendRoughCuts->isChecked();
    r.millimetres = millimetres;
    const Result result = GenerateRoughingGCode(r, Picture1->picture(), prompts_);
    // When the generator reports the extension cleared, the check box follows, and its toggled
    // connection also disables the extension box.
    if (result.extensionCleared)
        chkExtendRoughCuts->setChecked(false);
    txtGCode->setPlainText(result.program);
    Picture1->update();
}

// Copy and Paste both take the program through this, so they see the same text.
QString frmTapering::programText() const {
    return wizardwindow::programText(txtGCode);
}

void frmTapering::cmdCopyGCode_Click() {
    wizardwindow::copyToClipboard(programText());
}

void frmTapering::cmdPaste_Click() {
    // The program goes into the editor given at construction, at its caret.
    pasteAtCaret(editor_, programText());
}
