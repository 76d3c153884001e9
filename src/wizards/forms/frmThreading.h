#pragma once

#include "wizards/Threading.h"

#include <QDialog>

struct MachineSettings;
class OperatorPrompts;
class PreviewBox;
class ProgramEditor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The threading wizard "Threading": one thread described or picked from the thread database,
// its pass plan, preview and threading subprogram.
class frmThreading final : public QDialog {
    Q_OBJECT
public:
    // `settings`: the machine's units and its deepest cut in one pass; `threadsDatabase`: the path
    // of the thread database; `passesEntered`: which pass value the operator gave last, kept
    // while the program runs.
    frmThreading(const MachineSettings& settings, QString threadsDatabase, int16_t& passesEntered,
                 ProgramEditor& editor, OperatorPrompts& prompts, QWidget* parent = nullptr);

    void cmdCompute_Click();
    void cmdCopyGCode_Click();
    void cmdPaste_Click();
    void LoadThreadList();
    QString programText() const;
    PreviewBox* preview() const { return Picture1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmbThreads_Click();
    void chkInc29Degree_Click();
    void leadToThreadsPerUnit();
    void threadsPerUnitToLead();

    const MachineSettings& settings_;
    QString databasePath_;
    int16_t& passesEntered_;
    ProgramEditor& editor_;
    OperatorPrompts& prompts_;

    QRadioButton *optInches, *optMillimeters, *optInternal, *optExternal;
    QComboBox* cmbThreads;
    QLineEdit *txtDiameter, *txtLengthOfThread, *txtTaperAngle, *txtLeadOfThread,
        *txtThreadsPerInch, *txtDepthPerPass, *txtNumberOfPasses, *txtMultistartThreads,
        *txtDiveAngle;
    QLabel *lblThreadsPerUnit, *lblDiveAngle, *lblMajorDiameter, *lblMinorDiameter,
        *lblDepthOfThread;
    QCheckBox *chkMultiStart, *chkSharpEdgePass, *chkThreadChasing, *chkInc29Degree;
    PreviewBox* Picture1;
    QPlainTextEdit* txtGCode;
};
