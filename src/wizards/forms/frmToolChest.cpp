/*
 * Edits a working copy of the tool table in a dialog that shows kRows tools at a time. Scrolling
 * reads the visible boxes back into the copy at the old top and fills them from the copy at the
 * new one, and the move is refused while a box holds a name or number that cannot be stored.
 * Focusing a box, or choosing a row's Sel or Def option, makes that row's tool the shown one, and
 * its picture, orientation and cut point appear beside the rows. Cut points and picture
 * associations are written straight into the tool table, and an association also saves the setup
 * file at once. Accept, writing the meta lines and the turret buttons run through asOperation, so
 * a refused operation claim runs none of them. fillingRows_ marks filling done by the code itself,
 * so the change handlers ignore it.
 */
#include "wizards/forms/frmToolChest.h"

#include "settings/OperationGuard.h"

#include "platform/AppPaths.h"
#include "platform/FileDialog.h"
#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/NumberEntry.h"
#include "settings/SetupFile.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"
#include "wizards/forms/ToolPictureBox.h"
#include "wizards/ProgramEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Row index, from 0 to kRows - 1, stored on each box so eventFilter can turn a focused box into a
// tool number: the scroll value plus the row.
constexpr const char* kRowProperty = "chestRow";
// Marks the radius and offset boxes; eventFilter reformats only the boxes that carry it.
constexpr const char* kNumberProperty = "chestNumberBox";

size_t at(int tool) {
    return static_cast<size_t>(tool);
}

template <typename T> T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// For example, rowName("txtRadius", 3) gives "txtRadius_3", so each row's box gets its own object
// name.
QString rowName(const char* base, int row) {
    return QLatin1String(base) + QLatin1Char('_') + QString::number(row);
}

// Number boxes start limited to kLengthBoxRoom characters; showLength may widen that limit so that
// a kept value is shown whole.
QLineEdit* rowBox(const char* base, int row, int width, bool number) {
    auto* box = named(new QLineEdit, rowName(base, row));
    box->setFixedWidth(width);
    box->setProperty(kRowProperty, row);
    if (number) {
        box->setMaxLength(toolchest::kLengthBoxRoom);
        box->setAlignment(Qt::AlignCenter);
        box->setProperty(kNumberProperty, true);
    }
    return box;
}

} // namespace

frmToolChest::frmToolChest(toolchest::Context context, Services services, QWidget* parent)
    : QDialog(parent), c_(context), s_(services), turret_(c_.settings, c_.machine, s_.turret) {
    setObjectName(QStringLiteral("frmToolChest"));
    setWindowTitle(QStringLiteral("Tool Chest"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* table = new QGridLayout;
    table->setVerticalSpacing(2);
    table->addWidget(
        named(new QLabel(QStringLiteral("Sel   Def   Used  #   Tool Name                       "
                                        "Radius   X-Offset   Z-Offset ")),
              QStringLiteral("lblHeader")),
        0, 0, 1, 8);
    buildRows(table);
    VScroll1 = named(new QScrollBar(Qt::Vertical), QStringLiteral("VScroll1"));
    // The scroll value is the tool number in the top row, so row r shows tool value + r.
    VScroll1->setRange(1, toolchest::kLastTopRow);
    VScroll1->setPageStep(9);
    VScroll1->setSingleStep(1);
    table->addWidget(VScroll1, 1, 8, toolchest::kRows, 1);
    // scrolled may put the value back without emitting a signal when the rows cannot be stored.
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmToolChest::scrolled);

    // The picture of the tool shown, its cut point and its file.
    auto* pictureArea = new QVBoxLayout;
    lblToolImageNumber =
        named(new QLabel(QStringLiteral("Tool #1 Image:")), QStringLiteral("lblToolImageNumber"));
    picTool = named(new ToolPictureBox, QStringLiteral("picTool"));
    picTool->clicked = [this] { pictureClicked(); };
    lblDefineMSG = named(new QLabel(QStringLiteral("Click Image to mark cutpoint.")),
                         QStringLiteral("lblDefineMSG"));
    lblDefineMSG->hide();
    cmdDefineCutPoint = named(new QPushButton(QStringLiteral("Select CutPoint")),
                              QStringLiteral("cmdDefineCutPoint"));
    cmdAssocFile = named(new QPushButton(QStringLiteral("Associate Image File")),
                         QStringLiteral("cmdAssocFile"));
    cmdAssocFile->setToolTip(QStringLiteral(
        "Associates a Bitmap Image File of your choice to currently selected tool."));
    chkToolRotated =
        named(new QCheckBox(QStringLiteral("Side Tool")), QStringLiteral("chkToolRotated"));
    chkToolRotated->hide();
    chkToolRotated->setEnabled(false);
    pictureArea->addWidget(lblToolImageNumber);
    auto* pictureFrame = new QWidget;
    pictureFrame->setFixedSize(110, 110);
    picTool->setParent(pictureFrame);
    picTool->move(10, 10);
    pictureArea->addWidget(pictureFrame, 0, Qt::AlignHCenter);
    pictureArea->addWidget(lblDefineMSG);
    pictureArea->addWidget(cmdDefineCutPoint);
    pictureArea->addWidget(cmdAssocFile);
    pictureArea->addWidget(chkToolRotated);
    pictureArea->addStretch();
    // Starts picking: the current mark is drawn, and the next click on the picture stores a new
    // cut point.
    connect(cmdDefineCutPoint, &QPushButton::clicked, this, [this] {
        lblDefineMSG->show();
        pickTag_ = QStringLiteral("OK");
        DrawCutPoint();
    });
    connect(cmdAssocFile, &QPushButton::clicked, this, &frmToolChest::associateImageFile);
    // When the box is toggled outside row filling, it records the shown tool's orientation in the
    // copy and resizes the picture to match.
    connect(chkToolRotated, &QCheckBox::toggled, this, [this](bool side) {
        if (fillingRows_)
            return;
        copy_.rotation[at(shownTool_)] = side ? 1 : 0;
        sizePicture(side ? 1 : 0);
    });

    lblPicFilename = named(new QLabel, QStringLiteral("lblPicFilename"));
    lblPicFilename->setFrameShape(QFrame::Box);
    fraAxis3ToolTurret = named(new QGroupBox(QStringLiteral(" Axis-3 Tool Turret ")),
                               QStringLiteral("fraAxis3ToolTurret"));
    cmdAdvanceToolTurret =
        named(new QPushButton(QStringLiteral("Advance")), QStringLiteral("cmdAdvanceToolTurret"));
    cmdRevLock = named(new QPushButton(QStringLiteral("Rev Lock")), QStringLiteral("cmdRevLock"));
    auto* turretLayout = new QHBoxLayout(fraAxis3ToolTurret);
    turretLayout->addWidget(cmdAdvanceToolTurret);
    turretLayout->addWidget(cmdRevLock);
    // Both turret commands run as the one operation, so a press made while another command holds
    // the claim does nothing.
    connect(cmdAdvanceToolTurret, &QPushButton::clicked, this,
            [this] { asOperation([this] { turret_.Advance(); }); });
    connect(cmdRevLock, &QPushButton::clicked, this,
            [this] { asOperation([this] { turret_.RevLock(); }); });

    auto* note = new QGroupBox(QStringLiteral(" Note : "));
    auto* noteLayout = new QVBoxLayout(note);
    for (const QString& text :
         {QStringLiteral("Selecting a tool in Graphics mode has the effect of synchornizing the "
                         "software with the physical tool and does not actually cause a physical "
                         "tool change."),
          QStringLiteral("In Machine mode, selecting a different tool will replace the physical "
                         "tool or ask the operator to do so, establishing new tool offsets.")}) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        noteLayout->addWidget(label);
    }

    cmdWriteToolsToProgram =
        named(new QPushButton(QStringLiteral("Write Tool Meta- Commands to Program")),
              QStringLiteral("cmdWriteToolsToProgram"));
    cmdAccept = named(new QPushButton(QStringLiteral("&Accept")), QStringLiteral("cmdAccept"));
    cmdAccept->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel")), QStringLiteral("cmdCancel"));
    connect(cmdWriteToolsToProgram, &QPushButton::clicked, this,
            &frmToolChest::writeToolsToProgram);
    connect(cmdAccept, &QPushButton::clicked, this, &frmToolChest::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmToolChest::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(table);
    top->addSpacing(12);
    top->addLayout(pictureArea);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lblPicFilename, 1);
    fileRow->addWidget(fraAxis3ToolTurret);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdWriteToolsToProgram);
    buttons->addStretch();
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fileRow);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening: the working copy, tools 1 to 10 in the rows, the turret frame on a stepper-turret
    // machine, the picture of tool 1.
    fillingRows_ = true;
    // The length pattern must be set before any row is filled, because showLength and
    // reformatLength format with it.
    pattern_ = toolchest::lengthPattern(c_.settings);
    copy_ = toolchest::LoadToolTable(c_.tools, c_.machine);
    shownTool_ = 1;
    // With fillingRows_ set, scrolled skips checking and reading the still-empty boxes; shownTool_
    // stays 1 because the top moves from 1 to 1.
    scrolled(1);
    // scrolled clears the flag on its way out, so it is raised again for the rest of the opening.
    fillingRows_ = true;
    const bool turret = turret_.available();
    fraAxis3ToolTurret->setVisible(turret);
    if (turret)
        lblPicFilename->setMaximumWidth(7215 * logicalDpiX() / 1440);
    ShowChestToolPicture(1);
    fillingRows_ = false;
}

// Places the rows in grid rows 1 onward, below the header. There is one button group per option
// column, so at most one Sel and one Def option is checked across the rows.
void frmToolChest::buildRows(QGridLayout* grid) {
    selectedGroup_ = new QButtonGroup(this);
    defaultGroup_ = new QButtonGroup(this);
    for (int r = 0; r < toolchest::kRows; ++r) {
        optSelected[at(r)] = named(new QRadioButton, rowName("optSelected", r));
        optSelected[at(r)]->setToolTip(QStringLiteral("Is this the currently selected tool ?"));
        optDefault[at(r)] = named(new QRadioButton, rowName("optDefault", r));
        optDefault[at(r)]->setToolTip(QStringLiteral("Is this the Default Tool ?"));
        selectedGroup_->addButton(optSelected[at(r)]);
        defaultGroup_->addButton(optDefault[at(r)]);
        chkToolUsed[at(r)] = named(new QCheckBox, rowName("chkToolUsed", r));
        lblToolNum[at(r)] = named(new QLabel, rowName("lblToolNum", r));
        lblToolNum[at(r)]->setFixedWidth(24);
        lblToolNum[at(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        txtToolName[at(r)] = rowBox("txtToolName", r, 200, false);
        txtRadius[at(r)] = rowBox("txtRadius", r, 64, true);
        txtXOffset[at(r)] = rowBox("txtXOffset", r, 64, true);
        txtZOffset[at(r)] = rowBox("txtZOffset", r, 64, true);
        QWidget* row[] = {optSelected[at(r)], optDefault[at(r)],  chkToolUsed[at(r)],
                          lblToolNum[at(r)],  txtToolName[at(r)], txtRadius[at(r)],
                          txtXOffset[at(r)],  txtZOffset[at(r)]};
        for (int col = 0; col < 8; ++col)
            grid->addWidget(row[col], r + 1, col);
        for (QLineEdit* box :
             {txtToolName[at(r)], txtRadius[at(r)], txtXOffset[at(r)], txtZOffset[at(r)]})
            box->installEventFilter(this);
        for (QRadioButton* option : {optSelected[at(r)], optDefault[at(r)]}) {
            // Checking a row's Sel or Def option shows that row's tool; unchecks and the checks
            // made while filling are ignored.
            connect(option, &QRadioButton::toggled, this, [this, r](bool on) {
                if (fillingRows_ || !on)
                    return;
                shownTool_ = VScroll1->value() + r;
                ShowChestToolPicture(shownTool_);
            });
        }
    }
}

bool frmToolChest::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // When focus enters a box, its text is selected and its row's tool is shown. When focus leaves
    // a number box, the text is rewritten only when reformatLength returns one. The event then
    // goes on to QDialog's own filter.
    if (box && event->type() == QEvent::FocusIn) {
        SelectAllText(box);
        shownTool_ = VScroll1->value() + box->property(kRowProperty).toInt();
        ShowChestToolPicture(shownTool_);
    } else if (box && event->type() == QEvent::FocusOut &&
               box->property(kNumberProperty).toBool()) {
        // Rewritten only where the box can show the number: the box would cut a longer text to
        // another number. The text stays as typed for Accept to refuse by name.
        if (const auto shown = toolchest::reformatLength(box->text(), pattern_, box->maxLength()))
            box->setText(*shown);
    }
    return QDialog::eventFilter(watched, event);
}

void frmToolChest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtToolName[0]->setFocus();
}

// Receives the new top when the scroll bar moves, and the same top from refreshRows. Unless rows
// are being filled, the boxes are checked and read into the copy under the old top before they are
// filled for the new one.
void frmToolChest::scrolled(int top) {
    // topRowTool_ is still the top whose tools the boxes show; 1 is used while it is not yet
    // positive.
    const int previousTop = topRowTool_ > 0 ? topRowTool_ : 1;
    if (!fillingRows_) {
        if (!rowsAreStorable()) {
            // The rows stay as they are, with the box to put right.
            const QSignalBlocker quiet(VScroll1);
            VScroll1->setSliderDown(false);
            VScroll1->setValue(previousTop);
            focusRefusedBox();
            return;
        }
        readRows();
    }
    fillingRows_ = true;
    fillRows(top);
    // The shown tool keeps its row: scrolling from top 1 to top 5 while tool 3 is shown makes tool
    // 7 the shown one.
    shownTool_ += top - previousTop;
    if (shownTool_ <= 0)
        shownTool_ = 1;
    ShowChestToolPicture(shownTool_);
    // Updated last, once the boxes hold the new top's tools, because rowsAreStorable and readRows
    // number the rows from it.
    topRowTool_ = top;
    fillingRows_ = false;
}

bool frmToolChest::rowsAreStorable() {
    // Cleared first, so focusRefusedBox does nothing after a pass in which every box was accepted.
    refused_ = nullptr;
    for (int r = 0; r < toolchest::kRows; ++r) {
        // The setup file keeps Windows-1252 only: any other letter would come back as "?".
        QLineEdit* name = txtToolName[at(r)];
        if (!charactersOutsideCp1252(name->text()).isEmpty()) {
            refused_ = name;
            const QString field = QStringLiteral("Tool #") + QString::number(topRowTool_ + r) +
                                  QStringLiteral(" Name");
            c_.prompts.messageBox(
                unstorableTextRefusal(field, QStringLiteral("setup file"), name->text()) +
                    QStringLiteral("\r\rType the name without them."),
                MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
            return false;
        }
        QLineEdit* const boxes[] = {txtRadius[at(r)], txtXOffset[at(r)], txtZOffset[at(r)]};
        for (int column = 0; column < 3; ++column) {
            QLineEdit* box = boxes[column];
            // A number passes only when reformatLength can fit it in the box's current maxLength,
            // which showLength may have widened. A number that cannot fit gets
            // unshownLengthMessage; a text that is no number gets notNumericMessage.
            const bool number = numericEntry(box->text()).has_value();
            if (number && toolchest::reformatLength(box->text(), pattern_, box->maxLength()))
                continue;
            refused_ = box;
            const QString field = QStringLiteral("Tool #") + QString::number(topRowTool_ + r) +
                                  QLatin1Char(' ') + toolchest::lengthColumnName(column);
            const QString message =
                number ? toolchest::unshownLengthMessage(field, box->text(), box->maxLength())
                       : notNumericMessage(field, box->text());
            c_.prompts.messageBox(message, MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
            return false;
        }
    }
    return true;
}

void frmToolChest::focusRefusedBox() {
    if (!refused_)
        return;
    refused_->setFocus();
    refused_->selectAll();
}

// Writes the boxes into the copy for tools topRowTool_ to topRowTool_ + kRows - 1. The default and
// selected tools change only when a row in view has its option checked, so a choice made on
// another page is kept.
void frmToolChest::readRows() {
    for (int r = 0; r < toolchest::kRows; ++r) {
        const int n = topRowTool_ + r;
        const size_t t = at(n);
        copy_.name[t] = txtToolName[at(r)]->text();
        copy_.radius[t] = toolchest::lengthValue(txtRadius[at(r)]->text());
        copy_.xOffset[t] = toolchest::lengthValue(txtXOffset[at(r)]->text());
        copy_.zOffset[t] = toolchest::lengthValue(txtZOffset[at(r)]->text());
        copy_.used[t] = chkToolUsed[at(r)]->isChecked();
        if (optDefault[at(r)]->isChecked())
            copy_.defaultTool = static_cast<int16_t>(n);
        if (optSelected[at(r)]->isChecked())
            copy_.selectedTool = static_cast<int16_t>(n);
    }
}

void frmToolChest::fillRows(int top) {
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted while the
    // options are set. When neither marked tool is in view, every option ends up unchecked.
    selectedGroup_->setExclusive(false);
    defaultGroup_->setExclusive(false);
    for (int r = 0; r < toolchest::kRows; ++r) {
        const int n = top + r;
        const size_t t = at(n);
        lblToolNum[at(r)]->setText(QString::number(n));
        txtToolName[at(r)]->setText(copy_.name[t]);
        showLength(txtRadius[at(r)], copy_.radius[t]);
        showLength(txtXOffset[at(r)], copy_.xOffset[t]);
        showLength(txtZOffset[at(r)], copy_.zOffset[t]);
        chkToolUsed[at(r)]->setChecked(copy_.used[t]);
        optDefault[at(r)]->setChecked(n == copy_.defaultTool);
        // Toggles fired here reach the row handlers, which ignore them because every caller raises
        // fillingRows_ first.
        optSelected[at(r)]->setChecked(n == copy_.selectedTool);
    }
    selectedGroup_->setExclusive(true);
    defaultGroup_->setExclusive(true);
}

void frmToolChest::showLength(QLineEdit* box, float value) {
    // A kept length the box cannot show is shown whole, never cut to another number: the box
    // takes as many characters as it needs while it shows it.
    const std::optional<QString> shown =
        toolchest::boxedLength(value, pattern_, toolchest::kLengthBoxRoom);
    const QString text = shown ? *shown : formatNumber(value, pattern_);
    // maxLength returns to kLengthBoxRoom for a value that fits and grows to the text's length
    // otherwise, because setText would cut any text longer than maxLength.
    box->setMaxLength(std::max<int>(toolchest::kLengthBoxRoom, int(text.size())));
    box->setText(text);
}

void frmToolChest::refreshRows() {
    scrolled(VScroll1->value());
}

void frmToolChest::sizePicture(int16_t rotation) {
    const int dpi = logicalDpiX();
    // Both sides are given in 1/1440 inch: at 96 dpi the long side is 1345 * 96 / 1440 = 89 pixels
    // and the short side 435 * 96 / 1440 = 29.
    const int longSide = 1345 * dpi / 1440;
    const int shortSide = 435 * dpi / 1440;
    // Rotation 1 lays the box wide (89 by 29 at 96 dpi); any other value stands it tall.
    if (rotation == 1)
        picTool->setFixedSize(longSide, shortSide);
    else
        picTool->setFixedSize(shortSide, longSide);
}

void frmToolChest::ShowChestToolPicture(int tool) {
    // Showing another tool, or refilling the rows, ends any cut point picking in progress.
    AbortDefineCutPoint();
    const size_t t = at(tool);
    const QString& file = copy_.picture[t];
    // Cleared when the tool has no file, so a default.gif that fails to load does not leave the
    // previous tool's picture in place.
    if (file.isEmpty())
        picTool->clearPicture();
    const QString stored = file.isEmpty() ? QString() : s_.paths.resolveStoredPath(file);
    const QString path = stored.isEmpty() || !QFileInfo::exists(stored)
                             ? s_.paths.filePath(QStringLiteral("default.gif"))
                             : stored;
    // Records the path about to be loaded in the caller's fileAccessed string.
    s_.fileAccessed = path;
    QImage picture;
    // A picture that cannot be loaded leaves the box as it was; picture errors are not reported.
    if (picture.load(path))
        picTool->setPicture(picture);
    const QImage& shown = picTool->picture();
    // The orientation comes from the picture now in the box and replaces the value in the copy: a
    // 120 by 40 picture gives 1, while a 40 by 120, square or empty one gives 0.
    copy_.rotation[t] = shown.width() > shown.height() ? 1 : 0;
    sizePicture(copy_.rotation[t]);
    // Shows the stored name in upper case, or nothing for a tool without a file, even when
    // default.gif is the picture shown.
    lblPicFilename->setText(file.toUpper());
    lblPicFilename->setToolTip(file.toUpper());
    lblToolImageNumber->setText(QStringLiteral("Tool #") + QString::number(tool) +
                                QStringLiteral(" Image"));
    // Blocked so that setting the box does not run its toggled handler and write the rotation
    // back.
    const QSignalBlocker quiet(chkToolRotated);
    chkToolRotated->setChecked(copy_.rotation[t] == 1);
}

void frmToolChest::DrawCutPoint() {
    const size_t t = at(shownTool_);
    ToolTable& tools = c_.tools;
    // A zero in either coordinate counts as no cut point; both are then set to 2 in the tool table
    // itself, not in the working copy.
    if (tools.XCutPoint[t] == 0 || tools.YCutPoint[t] == 0) {
        tools.XCutPoint[t] = 2;
        tools.YCutPoint[t] = 2;
    }
    picTool->drawMark(QPoint(tools.XCutPoint[t], tools.YCutPoint[t]));
}

void frmToolChest::AbortDefineCutPoint() {
    lblDefineMSG->hide();
    // A mark just stored by pictureClicked (tag PIC1) stays drawn; in every other case refresh
    // removes any mark drawn while picking.
    if (pickTag_ != QLatin1String("PIC1"))
        picTool->refresh();
    pickTag_.clear();
}

void frmToolChest::pictureClicked() {
    if (pickTag_ != QLatin1String("OK"))
        return;
    // Removes the mark drawn when picking began, before the new one is drawn.
    picTool->refresh();
    lblDefineMSG->hide();
    const size_t t = at(shownTool_);
    // A pointer coordinate that does not fit int16 becomes 0, and DrawCutPoint then sets both
    // coordinates to 2.
    c_.tools.XCutPoint[t] = toInt16(picTool->pointer().x()).value_or(0);
    c_.tools.YCutPoint[t] = toInt16(picTool->pointer().y()).value_or(0);
    DrawCutPoint();
    // PIC1 makes AbortDefineCutPoint keep the new mark while it ends picking.
    pickTag_ = QStringLiteral("PIC1");
    AbortDefineCutPoint();
}

void frmToolChest::associateImageFile() {
    FileDialogRequest request;
    request.initialFolder = s_.paths.dataFolder();
    request.filter = QStringLiteral(".GIF Files (*.gif)|*.gif");
    const std::optional<QString> chosen = s_.files.show(request);
    if (!chosen || chosen->isEmpty())
        return;
    SetupFile& setup = s_.accept.setup;
    // Checked in the form that writtenPicturePath gives for the setup file, since that form is
    // what gets stored.
    const QString stored = setup.writtenPicturePath(*chosen);
    if (!charactersOutsideCp1252(stored).isEmpty()) {
        c_.prompts.messageBox(
            unstorableTextRefusal(QStringLiteral("The picture's path"),
                                  QStringLiteral("setup file"), stored) +
                QStringLiteral("\r\rRename the picture or its folder, or choose another."),
            MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
        return;
    }
    // The association is kept at once in the setup file, together with the tool table as last
    // accepted; the operator says whether that should happen now.
    const QString question =
        QStringLiteral("The picture is kept for tool #") + QString::number(shownTool_) +
        QStringLiteral(" at once, and the setup file ") + c_.settings.SetupFileName +
        QStringLiteral(" is saved with it.\r\n\r\nContinue?");
    if (c_.prompts.messageBox(question, MsgButtons::YesNo, MsgIcon::Question) != AnswerYes)
        return;
    const size_t t = at(shownTool_);
    // Both the tool table, which is saved just below, and the working copy take the chosen path.
    c_.tools.ToolPictureFilename[t] = *chosen;
    copy_.picture[t] = *chosen;
    lblPicFilename->setText(chosen->toUpper());
    lblPicFilename->setToolTip(chosen->toUpper());
    setup.SaveAndReload(c_.settings.SetupFileName);
    // Shows the picture again so the image, its orientation and the label follow the new file.
    ShowChestToolPicture(shownTool_);
}

void frmToolChest::writeToolsToProgram() {
    if (!rowsAreStorable()) {
        focusRefusedBox();
        return;
    }
    // Read before the question, so that the selected tool can be compared with the machine's
    // current tool.
    readRows();
    // Writing the lines stores the tool table first and may change the tool; the operator says
    // whether that should happen now.
    QString question = QStringLiteral("Writing the tool lines stores the tool table now.");
    if (copy_.selectedTool != c_.machine.CurrentTool)
        question += QStringLiteral(" Tool #") + QString::number(copy_.selectedTool) +
                    QStringLiteral(" becomes the current tool.");
    question += QStringLiteral("\r\n\r\nContinue?");
    if (c_.prompts.messageBox(question, MsgButtons::YesNo, MsgIcon::Question) != AnswerYes)
        return;
    // Storing may turn the turret to the selected tool: that change holds the claim as Accept's
    // does, so that the chest's own turret buttons are refused while it turns.
    asOperation([this] {
        // Checks and reads the rows again at the same top; nothing has changed since the check
        // above.
        refreshRows();
        toolchest::StoreToolTable(copy_, c_);
        // Offsets the operator kept show again.
        fillingRows_ = true;
        fillRows(VScroll1->value());
        fillingRows_ = false;
        // The meta lines are built from the tool table as just stored, not from the copy.
        rewriteToolMetaLines(s_.editor, toolchest::usedToolMetaLines(c_.tools));
    });
}

// operationDepth_ counts the commands running, so reject can tell that a turn is under way. With
// no guard, the command always runs; otherwise it runs only when the claim is granted, and a
// refused claim runs nothing.
template <class F> void frmToolChest::asOperation(F command) {
    auto underWay = [this, &command] {
        ++operationDepth_;
        command();
        --operationDepth_;
    };
    if (!s_.operations) {
        underWay();
        return;
    }
    const OperationClaim claim(*s_.operations, OperationKind::ToolChange);
    if (claim)
        underWay();
}

void frmToolChest::reject() {
    // The command may still be waiting while letting events through, so the turn is stopped before
    // the dialog closes.
    if (operationDepth_ > 0)
        s_.turret.stopTurn();
    QDialog::reject();
}

void frmToolChest::accept() {
    // A number box that is no number stops Accept before anything is stored or saved.
    if (!rowsAreStorable()) {
        focusRefusedBox();
        return;
    }
    // Set only inside the command, so the dialog stays open when the operation claim is refused.
    bool done = false;
    asOperation([this, &done] {
        refreshRows();
        toolchest::AcceptToolChest(copy_, c_, s_.accept);
        done = true;
    });
    if (done)
        QDialog::accept();
}
