#pragma once

#include "wizards/ToolChest.h"

#include <array>
#include <QDialog>
#include <QImage>

class AppPaths;
class FileDialog;
class OperationGuard;
class ProgramEditor;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class ToolPictureBox;

// The tool chest: a working copy of the 99 tools shown ten rows at a time, the current ("Sel"),
// default ("Def") and used marks, each tool's picture with its cut point, the "{TOOL}" lines of
// the program head, and on a stepper-turret machine the turret's Advance and Rev Lock. Accept
// stores the copy, changes the tool when another was selected and saves the setup file.
class frmToolChest final : public QDialog {
    Q_OBJECT
public:
    struct Services {
        toolchest::AcceptServices accept;
        ProgramEditor& editor;
        TurretLink& turret;
        FileDialog& files;
        const AppPaths& paths;
        QString& fileAccessed;
        // The one operation claim: each turret button and Accept's tool change hold it while the
        // turret turns, so that a second press during the turn is refused. None: never refused.
        OperationGuard* operations = nullptr;
    };
    frmToolChest(toolchest::Context context, Services services, QWidget* parent = nullptr);

    // Draws the cut point mark of the tool shown; a tool without a cut point gets (2, 2).
    void DrawCutPoint();
    // Ends cut point picking.
    void AbortDefineCutPoint();

    int shownTool() const { return shownTool_; }
    const toolchest::WorkingCopy& workingCopy() const { return copy_; }

    std::array<QRadioButton*, toolchest::kRows> optSelected{};
    std::array<QRadioButton*, toolchest::kRows> optDefault{};
    std::array<QCheckBox*, toolchest::kRows> chkToolUsed{};
    std::array<QLabel*, toolchest::kRows> lblToolNum{};
    std::array<QLineEdit*, toolchest::kRows> txtToolName{};
    std::array<QLineEdit*, toolchest::kRows> txtRadius{};
    std::array<QLineEdit*, toolchest::kRows> txtXOffset{};
    std::array<QLineEdit*, toolchest::kRows> txtZOffset{};
    QScrollBar* VScroll1 = nullptr;
    ToolPictureBox* picTool = nullptr;
    QLabel* lblToolImageNumber = nullptr;
    QLabel* lblDefineMSG = nullptr;
    QLabel* lblPicFilename = nullptr;
    QCheckBox* chkToolRotated = nullptr;
    QPushButton* cmdDefineCutPoint = nullptr;
    QPushButton* cmdAssocFile = nullptr;
    QPushButton* cmdWriteToolsToProgram = nullptr;
    QGroupBox* fraAxis3ToolTurret = nullptr;
    QPushButton* cmdAdvanceToolTurret = nullptr;
    QPushButton* cmdRevLock = nullptr;
    QPushButton* cmdAccept = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Runs a turret command or the tool change as the one operation under way; refused while
    // another is.
    template <class F> void asOperation(F command);
    void accept() override;
    // Cancel, Esc and the close box: while a turret command or the tool change turns the turret,
    // the turn is stopped first (the board's "Q"), so that nothing more of it is sent.
    void reject() override;
    void buildRows(class QGridLayout* grid);
    void scrolled(int top);
    // Whether every name box of the rows holds a name the setup file can store and every number
    // box a number the box can show; the first that does not is told to the operator, named by
    // its tool and column, and kept for focusRefusedBox.
    bool rowsAreStorable();
    void focusRefusedBox();
    void readRows();
    void fillRows(int top);
    // A length into its number box as the box can show it.
    void showLength(QLineEdit* box, float value);
    // Rows read back and filled again at the same scroll position.
    void refreshRows();
    void ShowChestToolPicture(int tool);
    void sizePicture(int16_t rotation);
    void pictureClicked();
    void associateImageFile();
    void writeToolsToProgram();

    toolchest::Context c_;
    Services s_;
    // A turret command or the tool change under way (they let events through while they wait).
    int operationDepth_ = 0;
    toolchest::TurretCommands turret_;
    toolchest::WorkingCopy copy_;
    QString pattern_;
    int shownTool_ = 1;
    int topRowTool_ = 1;
    bool fillingRows_ = false;
    QLineEdit* refused_ = nullptr;
    // Cut point picking: "" idle, "OK" picking, "PIC1" a point just stored and drawn.
    QString pickTag_;
    QButtonGroup* selectedGroup_ = nullptr;
    QButtonGroup* defaultGroup_ = nullptr;
};
