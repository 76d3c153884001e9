/*
 * Runs the threading wizard: it builds the form, fills its entries from a picked database thread,
 * and on Compute checks them and passes them to threading::derive, refusal, drawPreview and
 * generate. The lead and threads-per-unit boxes are kept as each other's reciprocal text, either
 * on focus-out or just before a compute. The caller's passesEntered_ value is shared state: a
 * digit typed in the depth or passes box sets it, and each compute overwrites it with the plan's
 * value. Item 0 of the thread list is always "Custom", and hand edits to diameter, lead or threads
 * per unit send the list back to it.
 */
#include "wizards/forms/frmThreading.h"

#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/VbValue.h"
#include "wizards/EntryText.h"
#include "wizards/forms/PreviewBox.h"
#include "wizards/forms/WizardWindow.h"
#include "wizards/ProgramEditor.h"
#include "wizards/WizardDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using wizardwindow::named;

// Builds a boxed read-only result that starts at "0" and that each successful Compute overwrites.
QLabel* resultLabel(const char* name) {
    auto* label = named(new QLabel(QStringLiteral("0")), name);
    label->setFrameShape(QFrame::Box);
    label->setMinimumWidth(90);
    return label;
}

// Ends every error, warning and refusal line, so the message box shows one problem per line.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The settings, passesEntered and the editor are held by reference, so each must outlive the
// dialog; passesEntered keeps its value between openings.
frmThreading::frmThreading(const MachineSettings& settings, QString threadsDatabase,
                           int16_t& passesEntered, ProgramEditor& editor, OperatorPrompts& prompts,
                           QWidget* parent)
    : QDialog(parent), settings_(settings), databasePath_(std::move(threadsDatabase)),
      passesEntered_(passesEntered), editor_(editor), prompts_(prompts) {
    setObjectName(QStringLiteral("frmThreading"));
    setWindowTitle(QStringLiteral("Threading"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Exit calls reject, which only hides the dialog; keeping it from being deleted on close
    // leaves the entries for the next opening.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* left = new QVBoxLayout;
    auto* unitsFrame = named(new QGroupBox(QStringLiteral(" Units of Measurement ")), "Frame1_1");
    optInches = named(new QRadioButton(QStringLiteral("Inches")), "optInches");
    optMillimeters = named(new QRadioButton(QStringLiteral("Millimeters")), "optMillimeters");
    optInches->setChecked(true);
    auto* unitsRow = new QHBoxLayout(unitsFrame);
    unitsRow->addWidget(optInches);
    unitsRow->addWidget(optMillimeters);
    auto* sideFrame = named(new QGroupBox(QStringLiteral(" Type of Thread ")), "Frame1_0");
    optInternal = named(new QRadioButton(QStringLiteral("Internal")), "optInternal");
    optExternal = named(new QRadioButton(QStringLiteral("External")), "optExternal");
    optExternal->setChecked(true);
    auto* sideRow = new QHBoxLayout(sideFrame);
    sideRow->addWidget(optInternal);
    sideRow->addWidget(optExternal);
    left->addWidget(unitsFrame);
    left->addWidget(sideFrame);

    cmbThreads = named(new QComboBox, "cmbThreads");
    cmbThreads->setEditable(true);
    // Enter picks a thread of that name; what is typed never becomes an entry of the list.
    cmbThreads->setInsertPolicy(QComboBox::NoInsert);
    cmbThreads->setMinimumWidth(160);
    left->addWidget(cmbThreads);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto add = [&](const QString& caption, QWidget* box) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(box, row++, 1);
    };
    txtDiameter = wizardwindow::entryBox("txtDiameter", QStringLiteral("0"));
    txtLengthOfThread = wizardwindow::entryBox("txtLengthOfThread", QStringLiteral("0"));
    txtTaperAngle = wizardwindow::entryBox("txtTaperAngle", QStringLiteral("0"));
    txtLeadOfThread = wizardwindow::entryBox("txtLeadOfThread", QStringLiteral("0"));
    txtThreadsPerInch = wizardwindow::entryBox("txtThreadsPerInch", QStringLiteral("0"));
    txtDepthPerPass = wizardwindow::entryBox("txtDepthPerPass", QStringLiteral("0.003"));
    txtNumberOfPasses = wizardwindow::entryBox("txtNumberOfPasses", QStringLiteral("0"));
    txtMultistartThreads = wizardwindow::entryBox("txtMultistartThreads", QStringLiteral("2"));
    // Starts disabled; the Multistart check box and plunge mode turn it on and off later.
    txtMultistartThreads->setEnabled(false);
    // Starts at 29 degrees, is limited to four characters, and stays disabled until Plunge Angle
    // Mode is checked.
    txtDiveAngle = wizardwindow::entryBox("txtDiveAngle", QStringLiteral("29"));
    txtDiveAngle->setMaxLength(4);
    txtDiveAngle->setEnabled(false);
    add(QStringLiteral("Diameter of Thread"), txtDiameter);
    add(QStringLiteral("Length and Direction"), txtLengthOfThread);
    add(QStringLiteral("Taper Angle"), txtTaperAngle);
    add(QStringLiteral("Lead of Thread"), txtLeadOfThread);
    // The "or" takes a row of its own, so row is advanced here rather than by add.
    grid->addWidget(new QLabel(QStringLiteral("or")), row++, 1, Qt::AlignCenter);
    lblThreadsPerUnit = named(new QLabel(QStringLiteral("Threads Per Inch")), "Label1_5");
    grid->addWidget(lblThreadsPerUnit, row, 0);
    grid->addWidget(txtThreadsPerInch, row++, 1);
    add(QStringLiteral("Depth Per Pass"), txtDepthPerPass);
    grid->addWidget(new QLabel(QStringLiteral("or")), row++, 1, Qt::AlignCenter);
    add(QStringLiteral("Number of Passes"), txtNumberOfPasses);
    chkMultiStart = named(new QCheckBox(QStringLiteral("Multistart Threads")), "chkMultiStart");
    grid->addWidget(chkMultiStart, row, 0);
    grid->addWidget(txtMultistartThreads, row++, 1);
    left->addLayout(grid);
    chkSharpEdgePass =
        named(new QCheckBox(QStringLiteral("Break Sharp Edges Pass")), "chkSharpEdgePass");
    chkThreadChasing =
        named(new QCheckBox(QStringLiteral("Thread Chasing Cleanup Pass")), "chkThreadChasing");
    chkInc29Degree = named(new QCheckBox(QStringLiteral("Plunge Angle Mode")), "chkInc29Degree");
    left->addWidget(chkSharpEdgePass);
    left->addWidget(chkThreadChasing);
    left->addWidget(chkInc29Degree);
    auto* dive = new QHBoxLayout;
    lblDiveAngle = named(new QLabel(QStringLiteral("Plunge Angle ")), "lblDiveAngle");
    lblDiveAngle->setEnabled(false);
    dive->addWidget(lblDiveAngle);
    dive->addWidget(txtDiveAngle);
    left->addLayout(dive);
    auto* results = new QGridLayout;
    lblMajorDiameter = resultLabel("lblMajorDiameter");
    lblMinorDiameter = resultLabel("lblMinorDiameter");
    lblDepthOfThread = resultLabel("lblDepthOfThread");
    results->addWidget(new QLabel(QStringLiteral("Major Diameter")), 0, 0);
    results->addWidget(lblMajorDiameter, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("Minor Diameter")), 1, 0);
    results->addWidget(lblMinorDiameter, 1, 1);
    results->addWidget(new QLabel(QStringLiteral("Depth of Thread")), 2, 0);
    results->addWidget(lblDepthOfThread, 2, 1);
    left->addLayout(results);
    left->addStretch();

    const wizardwindow::ProgramPane pane =
        wizardwindow::buildProgramPane(this, left, QSize(360, 200), 280);
    Picture1 = pane.picture;
    txtGCode = pane.text;

    // With millimetre machine units the dialog opens on millimetres; the operator may still
    // choose inches and the inch threads.
    if (settings_.Units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        optMillimeters->setChecked(true);
    // The list is loaded after the units choice above, so it holds the metric or the inch threads
    // to match.
    LoadThreadList();
    lblThreadsPerUnit->setText(optMillimeters->isChecked() ? QStringLiteral("Threads Per MM")
                                                           : QStringLiteral("Threads Per Inch"));
    // The two unit buttons are exclusive, so this one signal fires on either choice; on is true
    // exactly when inches is selected.
    connect(optInches, &QRadioButton::toggled, this, [this](bool on) {
        LoadThreadList();
        if (on)
            lblThreadsPerUnit->setText(QStringLiteral("Threads Per Inch"));
        else
            lblThreadsPerUnit->setText(QStringLiteral("Threads Per MM"));
    });
    // An index of -1 means no current item, and there is nothing to look up.
    connect(cmbThreads, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cmbThreads_Click();
    });
    connect(chkInc29Degree, &QCheckBox::toggled, this, &frmThreading::chkInc29Degree_Click);
    connect(chkMultiStart, &QCheckBox::toggled, txtMultistartThreads, &QLineEdit::setEnabled);
    // textEdited fires only for the operator's own typing, so values that cmbThreads_Click writes
    // with setText do not reset the list. When the list is already on Custom, its edit text is put
    // back, because the operator may have typed a name into the editable box.
    for (QLineEdit* box : {txtDiameter, txtLeadOfThread, txtThreadsPerInch}) {
        connect(box, &QLineEdit::textEdited, this, [this] {
            if (cmbThreads->currentIndex() != 0)
                cmbThreads->setCurrentIndex(0);
            else
                cmbThreads->setEditText(cmbThreads->itemText(0));
        });
    }
    // These boxes pass their key presses and focus changes through eventFilter below.
    for (QLineEdit* box : {txtDepthPerPass, txtNumberOfPasses, txtLeadOfThread, txtThreadsPerInch})
        box->installEventFilter(this);
    connect(pane.compute, &QPushButton::clicked, this, &frmThreading::cmdCompute_Click);
    connect(pane.copy, &QPushButton::clicked, this, &frmThreading::cmdCopyGCode_Click);
    connect(pane.paste, &QPushButton::clicked, this, &frmThreading::cmdPaste_Click);
    connect(pane.exit, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

// Nothing is consumed: each event goes on to the base filter, so typing and focus behave as
// normal.
bool frmThreading::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only a single typed digit counts, so keys such as '.', Backspace or arrows leave the
        // record of which pass value was given unchanged.
        const bool digit =
            typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9');
        if (digit && watched == txtDepthPerPass)
            passesEntered_ = threading::DepthPerPassGiven;
        else if (digit && watched == txtNumberOfPasses)
            passesEntered_ = threading::NumberOfPassesGiven;
    } else if (event->type() == QEvent::FocusOut) {
        // On leaving one of the pair, its partner is rewritten from it, so the last box edited
        // sets the other.
        if (watched == txtLeadOfThread)
            leadToThreadsPerUnit();
        else if (watched == txtThreadsPerInch)
            threadsPerUnitToLead();
    }
    return QDialog::eventFilter(watched, event);
}

// Does nothing unless the lead is numeric and above 0, and leaves threads per unit unchanged when
// reciprocalText returns empty text.
void frmThreading::leadToThreadsPerUnit() {
    const auto v = anyNumericEntry(txtLeadOfThread->text());
    if (v && *v > 0) {
        const QString text = threading::reciprocalText(entryValue(txtLeadOfThread->text()));
        if (!text.isEmpty())
            txtThreadsPerInch->setText(text);
    }
}

void frmThreading::threadsPerUnitToLead() {
    const auto v = anyNumericEntry(txtThreadsPerInch->text());
    if (v && *v > 0) {
        const QString text = threading::reciprocalText(entryValue(txtThreadsPerInch->text()));
        if (!text.isEmpty())
            txtLeadOfThread->setText(text);
    }
}

// Plunge mode enables the dive angle and the multistart choice and disables the taper angle; the
// multistart count is enabled only when both check boxes are on.
void frmThreading::chkInc29Degree_Click() {
    const bool on = chkInc29Degree->isChecked();
    lblDiveAngle->setEnabled(on);
    txtDiveAngle->setEnabled(on);
    chkMultiStart->setEnabled(on);
    txtMultistartThreads->setEnabled(on && chkMultiStart->isChecked());
    txtTaperAngle->setEnabled(!on);
}

// Public so that code outside the dialog can rebuild the list; it always ends on Custom, and only
// Custom is listed if the database does not open.
void frmThreading::LoadThreadList() {
    // Blocked signals keep the clear and the refill from reaching cmbThreads_Click and overwriting
    // the entries.
    const QSignalBlocker block(cmbThreads);
    cmbThreads->clear();
    cmbThreads->addItem(QStringLiteral("Custom"));
    const ThreadDatabase db(databasePath_);
    if (db.isOpen()) {
        cmbThreads->addItems(db.threadNames(
            optMillimeters->isChecked() ? QStringLiteral("Metric") : QStringLiteral("Inches")));
    }
    cmbThreads->setCurrentIndex(0);
}

// The database is opened on every pick. Custom, or a name the database does not know, leaves every
// entry as it is.
void frmThreading::cmbThreads_Click() {
    const QString name = cmbThreads->currentText();
    if (name == QLatin1String("Custom"))
        return;
    const ThreadDatabase db(databasePath_);
    const auto thread = db.thread(name);
    if (!thread)
        return;
    txtDiameter->setText(thread->diameterText);
    txtLeadOfThread->setText(thread->leadText);
    // Threads per unit is derived from the new lead, not read from the database.
    leadToThreadsPerUnit();
    // Only NPT threads that have an effective length also get the length and a 1.78 degree taper;
    // other threads keep whatever length and taper were there.
    if (name.startsWith(QLatin1String("NPT")) && thread->effectiveThreadLength) {
        txtLengthOfThread->setText(plainSingle(*thread->effectiveThreadLength));
        txtTaperAngle->setText(QStringLiteral("1.78"));
    }
}

// If the lead or threads-per-unit box still has focus, its conversion is done here first, so the
// two boxes agree before they are checked.
void frmThreading::cmdCompute_Click() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == txtThreadsPerInch)
        threadsPerUnitToLead();
    else if (focus == txtLeadOfThread)
        leadToThreadsPerUnit();

    // The unit is taken from the radio buttons, not from the machine settings, so inch threads can
    // be computed on a millimetre machine.
    const bool inches = !optMillimeters->isChecked();
    // Any entry in errors stops the compute; warnings are shown and the compute goes on.
    QString errors, warnings;
    const auto add = [](QString& to, const char* message) { to += QLatin1String(message) + kCrLf; };
    // A number beyond single precision is refused by name: the wizard would compute with 0.
    const auto fits = [&](QLineEdit* box, const char* field) {
        if (!beyondSingle(box->text()))
            return true;
        errors += beyondSingleMessage(QLatin1String(field)) + kCrLf;
        return false;
    };
    // Because && stops early, a diameter too large for single precision gets only the fits
    // message, not the greater-than-0 one too.
    const auto diameter = anyNumericEntry(txtDiameter->text());
    if (!diameter)
        add(errors, "The Diameter of thread is required and must be numeric.");
    else if (fits(txtDiameter, "The Diameter of thread") && !(*diameter > 0))
        add(errors, "The Diameter of thread must be greater than 0.");
    const auto length = anyNumericEntry(txtLengthOfThread->text());
    if (!length)
        add(errors, "The Length of thread is required and must be numeric.");
    else if (fits(txtLengthOfThread, "The Length of thread")) {
        // A length the tool's positions cannot tell from 0 cuts no thread at all.
        const float shortest = inches ? 0.0001f : 0.001f;
        // The length carries the direction, so it may be negative; only its size is tested. In
        // inches, -0.00005 fails the check because 0.00005 is below 0.0001.
        const float l = entryValue(txtLengthOfThread->text());
        if (l == 0)
            add(errors, "The Length of thread must not be 0.");
        else if (std::fabs(l) < shortest)
            add(errors, inches ? "The Length of thread must be at least 0.0001 inch."
                               : "The Length of thread must be at least 0.001 millimeters.");
    }
    // The taper angle gets no single-precision check, only the range from -45 to 45.
    const auto taper = anyNumericEntry(txtTaperAngle->text());
    if (!taper)
        add(errors, "The Taper Angle is required and must be numeric.");
    else if (*taper < -45 || *taper > 45)
        add(errors, "The Taper Angle must be between -45 and 45 degrees.");
    const auto lead = anyNumericEntry(txtLeadOfThread->text());
    if (!lead)
        add(errors, "The Lead of Thread is required and must be numeric.");
    else if (fits(txtLeadOfThread, "The Lead of Thread")) {
        // A lead of 0 or less, or a large one, only warns: in millimetres, a 6 mm lead shows the
        // warning and the compute goes on.
        if (inches && (!(*lead > 0) || *lead > 0.2))
            add(warnings, "The Lead of Thread should be between 0 and 0.2 inches.");
        else if (!inches && (!(*lead > 0) || *lead > 5))
            add(warnings, "The Lead of Thread should be between 0 and 5 millimeters.");
    }
    const auto perUnit = anyNumericEntry(txtThreadsPerInch->text());
    if (!perUnit)
        add(errors, "Threads Per Inch is required and must be numeric.");
    else if (fits(txtThreadsPerInch, "Threads Per Inch")) {
        // Threads per unit below its limit only warns; 4 threads per inch shows the warning and
        // the compute goes on.
        if (inches && *perUnit < 5)
            add(warnings, "Threads Per Inch should be 5 or greater.");
        else if (!inches && *perUnit < 0.2)
            add(warnings, "Threads Per Millimeter should be .2 or greater.");
    }
    const auto depth = anyNumericEntry(txtDepthPerPass->text());
    if (!depth)
        add(errors, "Cut Depth Per Pass is required and must be numeric.");
    else if (fits(txtDepthPerPass, "Cut Depth Per Pass") && *depth < 0)
        add(errors, "Cut Depth Per Pass must not be less than 0.");
    // The pass count must also fit toInt16, so 40000 passes is an error.
    const auto passes = anyNumericEntry(txtNumberOfPasses->text());
    if (!passes)
        add(errors, "Number of Passes is required and must be numeric.");
    else if (*passes < 0)
        add(errors, "Number of Passes must not be less than 0.");
    else if (!toInt16(*passes))
        add(errors, "Number of Passes must not be more than 32767.");
    // The start count is checked only while Multistart is ticked; otherwise whatever the box holds
    // goes to derive unchecked.
    if (chkMultiStart->isChecked()) {
        const auto starts = anyNumericEntry(txtMultistartThreads->text());
        if (!starts || *starts < 1 || *starts > 99)
            add(errors, "Multistart Threads must be between 1 and 99.");
    }
    // The dive angle is checked only in plunge mode, against the threading limits.
    if (chkInc29Degree->isChecked()) {
        const auto dive = anyNumericEntry(txtDiveAngle->text());
        if (!dive)
            add(errors, "Incremental Dive Angle must be numeric.");
        else if (*dive < threading::kSmallestPlungeAngle || *dive > threading::kLargestPlungeAngle)
            add(errors, "Incremental Dive Angle must be between 25 and 35.");
    }
    // Both buttons end the same way: with any error the dialog returns, and the preview and
    // program stay as they were.
    if (!errors.isEmpty()) {
        prompts_.messageBox(errors, MsgButtons::OkCancel, MsgIcon::Exclamation);
        return;
    }
    if (!warnings.isEmpty())
        prompts_.messageBox(warnings, MsgButtons::OkOnly, MsgIcon::Information);

    // Every field is filled from its box even when the box is disabled; the flags below are what
    // tell derive which values apply.
    threading::Input in;
    in.threadName = cmbThreads->currentText();
    in.threadsPerUnitText = txtThreadsPerInch->text();
    in.diameter = entryValue(txtDiameter->text());
    in.length = entryValue(txtLengthOfThread->text());
    in.taperAngle = entryValue(txtTaperAngle->text());
    in.lead = entryValue(txtLeadOfThread->text());
    in.depthPerPass = entryValue(txtDepthPerPass->text());
    in.diveAngle = entryValue(txtDiveAngle->text());
    // A pass count that does not fit toInt16 becomes 0.
    in.numberOfPasses = toInt16(vbVal(txtNumberOfPasses->text())).value_or(0);
    in.multistartBox = entryValue(txtMultistartThreads->text());
    in.passesEntered = passesEntered_;
    in.internal = optInternal->isChecked();
    in.millimetres = optMillimeters->isChecked();
    in.multiStart = chkMultiStart->isChecked();
    in.sharpEdgePass = chkSharpEdgePass->isChecked();
    in.chasingPass = chkThreadChasing->isChecked();
    in.plungeMode = chkInc29Degree->isChecked();
    in.maxDepthPerPass = settings_.MaxDepthPerPass;

    // derive may have picked the passes from the depth or the depth from the passes; the boxes it
    // flags are rewritten so the form shows the values that were used.
    const threading::Plan plan = threading::derive(in);
    passesEntered_ = plan.passesEntered;
    lblDepthOfThread->setText(plainSingle(plan.depthOfThread));
    if (plan.passesRewritten)
        txtNumberOfPasses->setText(QString::number(plan.numberOfPasses));
    if (plan.depthRewritten)
        txtDepthPerPass->setText(plainSingle(plan.depthPerPass));
    // The major diameter is the diameter text as entered, not a computed value.
    lblMajorDiameter->setText(txtDiameter->text());
    lblMinorDiameter->setText(plainSingle(plan.minorDiameter));
    // A thread whose path would reach the centre line gets no program, only the reason.
    const QString refused = threading::refusal(in, plan);
    // The preview and the program are cleared, so no output from earlier entries stays beside the
    // new results.
    if (!refused.isEmpty()) {
        Picture1->picture().clear();
        Picture1->update();
        txtGCode->clear();
        prompts_.messageBox(refused + kCrLf, MsgButtons::OkCancel, MsgIcon::Exclamation);
        return;
    }
    // The picture is cleared before drawing and repainted after, so one compute never draws over
    // the last.
    Picture1->picture().clear();
    threading::drawPreview(Picture1->picture(), in.length, in.diameter, in.lead,
                           optExternal->isChecked());
    Picture1->update();
    txtGCode->setPlainText(threading::generate(in, plan));
}

// The copy and paste buttons both take their text from here.
QString frmThreading::programText() const {
    return wizardwindow::programText(txtGCode);
}

void frmThreading::cmdCopyGCode_Click() {
    wizardwindow::copyToClipboard(programText());
}

// Adds the program to the editor through appendAfterProgram, which decides where the text goes.
void frmThreading::cmdPaste_Click() {
    appendAfterProgram(editor_, programText());
}
