/*
 * Runs the speeds and feeds calculator. The constructor lays out five lists with all but the
 * category list disabled, opens the materials database and fills the category list. Each pick
 * refills the next list through fill, whose final selection of entry 0 emits currentIndexChanged
 * and so drives the cascade: category, subcategory, then condition, hardness and tool material,
 * then the recommendation. ShowRecommendedSpeedsFeeds stores the recommended speed and feed range
 * in members that the two calculate methods and showFeedPerMinute reuse. The listing calls are
 * each followed by reportDatabaseError, which shows a pending database error.
 */
#include "wizards/forms/frmCuttingSpeed.h"

#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/VbValue.h"
#include "wizards/CuttingSpeed.h"
#include "wizards/EntryText.h"
#include "wizards/forms/ToolingWindow.h"
#include "wizards/forms/WizardWindow.h"
#include "wizards/WizardDatabase.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using wizardwindow::named;

// A boxed, centred display; the recommended speed, the computed spindle speed and both feed rates
// are shown in these.
QLabel* framedLabel(const char* name) {
    auto* label = named(new QLabel, name);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(130);
    return label;
}

// Fills a list and then selects its first entry the way a click would, so that the next list
// of the cascade follows.
void fill(QComboBox* list, const QStringList& entries) {
    {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(entries);
        // Adding items to an emptied list already selects entry 0. Going back to -1 makes the
        // unblocked step to 0 below a real change, so currentIndexChanged is emitted even when the
        // index ends where it started.
        list->setCurrentIndex(-1);
    }
    // An empty list stays at -1 and nothing further down the cascade runs.
    if (!entries.isEmpty())
        list->setCurrentIndex(0);
}

} // namespace

frmCuttingSpeed::frmCuttingSpeed(const QString& units, float outsideDiameter,
                                 const QString& database, OperatorPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("frmCuttingSpeed"));
    setWindowTitle(QStringLiteral("Cutting Speeds and Feeds"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* outer = new QGroupBox(QStringLiteral(" Compute Speeds and Feeds "));
    auto* outerLayout = new QVBoxLayout(outer);
    auto* lists = new QGroupBox;
    auto* listGrid = new QGridLayout(lists);
    cmbMaterialCategory = named(new QComboBox, "cmbMaterialCategory");
    cmbMaterial = named(new QComboBox, "cmbMaterial");
    cmbHardness = named(new QComboBox, "cmbHardness");
    cmbMaterialCondition = named(new QComboBox, "cmbMaterialCondition");
    cmbToolMaterial = named(new QComboBox, "cmbToolMaterial");
    lblHardness = named(new QLabel(QStringLiteral("Brinell Hardness :")), "lblHardness");
    lblMaterialCondition =
        named(new QLabel(QStringLiteral("Material Condition :")), "lblMaterialCondition");
    lblToolMaterial = named(new QLabel(QStringLiteral("Tool Material :")), "lblToolMaterial");
    // The counter is shared with addList by reference, so each call takes the next grid row.
    int row = 0;
    const auto addList = [&](QLabel* label, QComboBox* list) {
        list->setMinimumWidth(260);
        listGrid->addWidget(label, row, 0);
        listGrid->addWidget(list, row++, 1);
    };
    addList(new QLabel(QStringLiteral("Material Category :")), cmbMaterialCategory);
    addList(new QLabel(QStringLiteral("Material Subcategory :")), cmbMaterial);
    addList(lblHardness, cmbHardness);
    addList(lblMaterialCondition, cmbMaterialCondition);
    addList(lblToolMaterial, cmbToolMaterial);
    // These stay disabled until the cascade finds entries for them.
    for (QWidget* w :
         {static_cast<QWidget*>(cmbMaterial), static_cast<QWidget*>(cmbHardness),
          static_cast<QWidget*>(lblHardness), static_cast<QWidget*>(cmbMaterialCondition),
          static_cast<QWidget*>(lblMaterialCondition), static_cast<QWidget*>(cmbToolMaterial),
          static_cast<QWidget*>(lblToolMaterial)})
        w->setEnabled(false);
    outerLayout->addWidget(lists);

    auto* grid = new QGridLayout;
    // The same counter is reused for the second grid, starting again at its top row.
    row = 0;
    txtPieceDiameter = named(new QLineEdit(QStringLiteral("0")), "txtPieceDiameter");
    optInches = named(new QRadioButton(QStringLiteral("Inches")), "optInches");
    optMillimeters = named(new QRadioButton(QStringLiteral("Millimeters")), "optMillimeters");
    grid->addWidget(new QLabel(QStringLiteral("Diameter at Cut :")), row, 0);
    grid->addWidget(txtPieceDiameter, row, 1);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(optInches);
    unitRow->addWidget(optMillimeters);
    grid->addLayout(unitRow, row++, 2);
    grid->addWidget(toolingwindow::boldLabel(QStringLiteral("Cutting Speeds (sfm) :")), row++, 0, 1,
                    3);
    lblRecommendedSpeed = framedLabel("lblRecommendedSpeed");
    txtCuttingSpeed = named(new QLineEdit(QStringLiteral("0")), "txtCuttingSpeed");
    auto* cmdComputeSpindleSpeeds =
        named(new QPushButton(QStringLiteral("Compute Spindle Speed")), "cmdComputeSpindleSpeeds");
    grid->addWidget(new QLabel(QStringLiteral("Recommended Cutting Speed (fpm) :")), row, 0);
    grid->addWidget(lblRecommendedSpeed, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Actual Cutting Speed (fpm) :")), row, 0);
    grid->addWidget(txtCuttingSpeed, row, 1);
    grid->addWidget(cmdComputeSpindleSpeeds, row++, 2);
    grid->addWidget(toolingwindow::boldLabel(QStringLiteral("Spindle Speeds (rpm) :")), row++, 0, 1,
                    3);
    lblSpindleSpeed = framedLabel("lblSpindleSpeed");
    txtSpindleSpeed = named(new QLineEdit(QStringLiteral("0")), "txtSpindleSpeed");
    auto* cmdComputeCuttingSpeed2 =
        named(new QPushButton(QStringLiteral("Compute Cutting Speed")), "cmdComputeCuttingSpeed2");
    grid->addWidget(new QLabel(QStringLiteral("Recommended Spindle Speed (RPM) :")), row, 0);
    grid->addWidget(lblSpindleSpeed, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Actual Spindle Speed (RPM) :")), row, 0);
    grid->addWidget(txtSpindleSpeed, row, 1);
    grid->addWidget(cmdComputeCuttingSpeed2, row++, 2);
    grid->addWidget(
        toolingwindow::boldLabel(QStringLiteral("Recommended Feed Rates (ipr and ipm):")), row++, 0,
        1, 3);
    lblFeedRate = framedLabel("lblFeedRate");
    lblFeedRateIPM = framedLabel("lblFeedRateIPM");
    grid->addWidget(
        named(new QLabel(QStringLiteral("Feed Rate (Inches Per Revolution) :")), "lblFeedDepth"),
        row, 0);
    grid->addWidget(lblFeedRate, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Feed Rate (Inches Per Minute) :")), row, 0);
    grid->addWidget(lblFeedRateIPM, row++, 1);
    outerLayout->addLayout(grid);
    auto* note4 = named(
        new QLabel(QStringLiteral("These Speeds/Feeds are suggestions only.  Always reference the "
                                  "Machinery's Handbook or other published Materials.  Actual "
                                  "applications may vary.")),
        "Label4");
    auto* note5 = named(new QLabel(QStringLiteral(
                            "For HSS tools, speeds are based on a depth of cut of 0.125 inch. For "
                            "all other tools, speeds are based on a depth of cut of 0.1 inch, a "
                            "lead angle of 15 degrees, and a nose radius of 3/64 inch.")),
                        "Label5");
    for (QLabel* note : {note4, note5}) {
        note->setWordWrap(true);
        outerLayout->addWidget(note);
    }
    auto* Command2 = named(new QPushButton(QStringLiteral("E&xit")), "Command2");
    auto* top = new QVBoxLayout(this);
    top->addWidget(outer);
    top->addWidget(Command2, 0, Qt::AlignRight);

    for (QLineEdit* box : {txtPieceDiameter, txtCuttingSpeed, txtSpindleSpeed})
        SelectAllOnFocus(box);
    // Index -1 means no selection, so nothing is looked up for it.
    connect(cmbMaterialCategory, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            categoryPick();
    });
    connect(cmbMaterial, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            materialPick();
    });
    connect(cmbHardness, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            hardnessPick();
    });
    // Condition and tool material have no list below them, so picking either recomputes the
    // recommendation directly.
    for (QComboBox* list : {cmbMaterialCondition, cmbToolMaterial}) {
        connect(list, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0)
                ShowRecommendedSpeedsFeeds();
        });
    }
    // From the button the spindle speed is computed with messages (silent is false);
    // ShowRecommendedSpeedsFeeds calls the same method silently.
    connect(cmdComputeSpindleSpeeds, &QPushButton::clicked, this,
            [this] { CalculateSpindleSpeed(false); });
    connect(cmdComputeCuttingSpeed2, &QPushButton::clicked, this,
            &frmCuttingSpeed::CalculateCuttingSpeed);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    // The part's diameter is in the machine's units, so millimetre units read it as millimetres.
    if (units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        optMillimeters->setChecked(true);
    else
        optInches->setChecked(true);
    // The diameter is shown in the machine's units; only diameterInches converts it.
    txtPieceDiameter->setText(plainSingle(outsideDiameter));
    setFixedSize(sizeHint());
    // If the database does not open, db_ is left null. The category list then stays empty, and the
    // pick handlers and ShowRecommendedSpeedsFeeds skip every database lookup, while the two
    // conversions still work from the typed values.
    db_ = std::make_unique<SpeedsFeedsDatabase>(database);
    if (!db_->isOpen()) {
        db_.reset();
        return;
    }
    const QStringList categories = db_->categories();
    // A database that cannot even list its categories is reported, and the window closes.
    if (reportDatabaseError()) {
        // Queued, the reject runs once an event loop such as exec's is running, so it closes the
        // dialog after it is shown; a direct call here would come before the show.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    fill(cmbMaterialCategory, categories);
}

bool frmCuttingSpeed::reportDatabaseError() {
    // With no database, or an empty error, nothing is shown and the result is false.
    const QString error = db_ ? db_->takeError() : QString();
    if (error.isEmpty())
        return false;
    prompts_.messageBox(error, MsgButtons::OkOnly, MsgIcon::Exclamation);
    return true;
}

frmCuttingSpeed::~frmCuttingSpeed() = default;

// The subcategory list is cleared under a blocker first, so with no database or no table it stays
// empty rather than showing the previous category's entries. The condition, hardness and tool
// lists keep their contents in that case.
void frmCuttingSpeed::categoryPick() {
    {
        const QSignalBlocker block(cmbMaterial);
        cmbMaterial->clear();
    }
    if (!db_)
        return;
    materialTable_ = db_->materialTable(cmbMaterialCategory->currentText());
    // An empty table name stops the cascade here; reportDatabaseError shows a message only if an
    // error is pending.
    if (materialTable_.isEmpty()) {
        reportDatabaseError();
        return;
    }
    const QStringList materials = db_->materials(materialTable_);
    if (reportDatabaseError())
        return;
    // The list is enabled only when there is something to pick; an empty result leaves the enabled
    // state as it was.
    if (!materials.isEmpty())
        cmbMaterial->setEnabled(true);
    fill(cmbMaterial, materials);
}

void frmCuttingSpeed::materialPick() {
    if (!db_)
        return;
    // An empty row set stops before any of the lower lists are touched.
    const auto rows = db_->materialRows(materialTable_, cmbMaterial->currentText());
    if (reportDatabaseError() || rows.isEmpty())
        return;
    const SpeedsFeedsDatabase::ListFill conditions = db_->conditionList(rows);
    // Whether the condition list applies comes from the database. Its enabled state also decides
    // whether ShowRecommendedSpeedsFeeds passes a condition.
    cmbMaterialCondition->setEnabled(conditions.enabled);
    lblMaterialCondition->setEnabled(conditions.enabled);
    fill(cmbMaterialCondition, conditions.entries);
    const SpeedsFeedsDatabase::ListFill hardness = SpeedsFeedsDatabase::hardnessList(rows);
    cmbHardness->setEnabled(hardness.enabled);
    lblHardness->setEnabled(hardness.enabled);
    // A non-empty hardness fill selects entry 0 and runs hardnessPick, which refills the tool list
    // from the hardness rows. The fillToolMaterials(rows) call after it then refills the tool list
    // from all the subcategory's rows, so that list is the one left showing. Each fill that
    // selects an entry also runs ShowRecommendedSpeedsFeeds.
    fill(cmbHardness, hardness.entries);
    fillToolMaterials(rows);
}

void frmCuttingSpeed::fillToolMaterials(const QList<QSqlRecord>& rows) {
    const QStringList tools = SpeedsFeedsDatabase::toolMaterials(rows);
    // As with the subcategory list, an empty result neither enables nor disables the tool list, so
    // an earlier enabled state remains over an empty list.
    if (!tools.isEmpty()) {
        lblToolMaterial->setEnabled(true);
        cmbToolMaterial->setEnabled(true);
    }
    fill(cmbToolMaterial, tools);
}

void frmCuttingSpeed::hardnessPick() {
    if (db_)
        fillToolMaterials(db_->hardnessRows(materialTable_, cmbMaterial->currentText(),
                                            cmbHardness->currentText()));
    // Runs after the tool refill, which may already have computed a recommendation if it selected
    // an entry.
    ShowRecommendedSpeedsFeeds();
}

void frmCuttingSpeed::ShowRecommendedSpeedsFeeds() {
    // With no database the stored values, still 0 because none was ever found, are shown again
    // below.
    if (db_) {
        std::optional<QString> condition;
        // A disabled or blank list adds no condition or hardness to the lookup (std::nullopt),
        // rather than an empty one.
        if (cmbMaterialCondition->isEnabled() && !cmbMaterialCondition->currentText().isEmpty())
            condition = db_->conditionCode(cmbMaterialCondition->currentText());
        std::optional<QString> hardness;
        if (cmbHardness->isEnabled() && !cmbHardness->currentText().isEmpty())
            hardness = cmbHardness->currentText();
        const auto row =
            db_->recommendationRow(materialTable_, cmbMaterial->currentText(), condition, hardness);
        const QString tool = cmbToolMaterial->currentText();
        // When no row matches, or no tool material is picked, the stored values go back to 0 and
        // the displays are cleared, so the speeds below them are left as they are.
        if (!row || !cmbToolMaterial->isEnabled() || tool.isEmpty()) {
            // Nothing applies: the last recommendation is no longer one.
            recommendedSpeed_ = feedMin_ = feedMax_ = 0;
            lblRecommendedSpeed->clear();
            lblFeedRate->clear();
            lblFeedRateIPM->clear();
            return;
        }
        const auto rec = SpeedsFeedsDatabase::recommendation(*row, tool);
        // A speed or feed missing from the recommendation counts as 0.
        recommendedSpeed_ = rec.speed.value_or(0);
        feedMin_ = rec.feedMin.value_or(0);
        feedMax_ = rec.feedMax.value_or(0);
    }
    lblRecommendedSpeed->setText(plainSingle(recommendedSpeed_));
    // The actual cutting speed is overwritten with the recommendation, and the spindle speed is
    // then computed from it silently, so an unusable diameter raises no message during list picks.
    txtCuttingSpeed->setText(plainSingle(recommendedSpeed_));
    CalculateSpindleSpeed(true);
    lblFeedRate->setText(speeds::feedPerRevolutionText(feedMin_, feedMax_));
    showFeedPerMinute(true);
}

float frmCuttingSpeed::diameterInches() const {
    // A millimetre entry is converted so that the speed formulas always receive inches.
    const float d = entryValue(txtPieceDiameter->text());
    return optMillimeters->isChecked() ? speeds::MillimetersToInches(d) : d;
}

void frmCuttingSpeed::showFeedPerMinute(bool recommendation) {
    const float rpm = static_cast<float>(ParseDecimal(txtSpindleSpeed->text()));
    // A speed of 0 or less clears the display instead of showing a feed per minute at 0 rpm.
    if (rpm > 0)
        lblFeedRateIPM->setText(speeds::feedPerMinuteText(feedMin_, feedMax_, rpm, recommendation));
    else
        lblFeedRateIPM->clear();
}

void frmCuttingSpeed::CalculateSpindleSpeed(bool silent) {
    // Both texts are checked before either is parsed; any problem stops the computation.
    const QString problems =
        speeds::spindleSpeedProblems(txtCuttingSpeed->text(), txtPieceDiameter->text());
    if (!problems.isEmpty()) {
        if (!silent)
            prompts_.messageBox(problems, MsgButtons::OkCancel, MsgIcon::Exclamation);
        return;
    }
    const float rpm =
        speeds::ComputeSpindleSpeed(entryValue(txtCuttingSpeed->text()), diameterInches());
    // The actual spindle box is written only while it is empty, with " rpm" appended; a speed
    // already in it, such as the initial "0", is kept, and only the recommended display takes the
    // new result.
    if (txtSpindleSpeed->text().isEmpty())
        txtSpindleSpeed->setText(plainSingle(rpm) + QStringLiteral(" rpm"));
    lblSpindleSpeed->setText(plainSingle(rpm));
    // The feed per minute uses the actual spindle box, not the rpm just computed.
    showFeedPerMinute(false);
}

void frmCuttingSpeed::CalculateCuttingSpeed() {
    const QString problems =
        speeds::cuttingSpeedProblems(txtSpindleSpeed->text(), txtPieceDiameter->text());
    if (!problems.isEmpty()) {
        prompts_.messageBox(problems, MsgButtons::OkCancel, MsgIcon::Exclamation);
        return;
    }
    const float rpm =
        static_cast<float>(speeds::spindleSpeedEntry(txtSpindleSpeed->text()).value_or(0));
    const float cs = speeds::ComputeCuttingSpeed(rpm, diameterInches());
    // The recommended display takes the result only while it is empty, for example before any
    // recommendation or after one was cleared; the actual cutting speed box always takes it.
    if (lblRecommendedSpeed->text().isEmpty())
        lblRecommendedSpeed->setText(plainSingle(cs));
    txtCuttingSpeed->setText(plainSingle(cs));
    showFeedPerMinute(false);
}
