#pragma once

#include "wizards/Roughing.h"

#include <QDialog>

class OperatorPrompts;
class PreviewBox;
class ProgramEditor;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The taper and arc roughing wizard " Taper & Arc Roughing": the profile, depth, clearance and
// feeds in, the roughing program and its tool-path preview out. Exit only hides it, so the
// entries stay for the next opening.
class frmTapering final : public QDialog {
    Q_OBJECT
public:
    // `units`: the machine settings' units ("I" or "M"), read at each Compute for the F words.
    frmTapering(const QString& units, ProgramEditor& editor, OperatorPrompts& prompts,
                QWidget* parent = nullptr);

    void cmdCompute_Click();
    void cmdCopyGCode_Click();
    void cmdPaste_Click();
    // The program as shown, with CR LF line ends.
    QString programText() const;
    PreviewBox* preview() const { return Picture1; }

private:
    void optTaper_Click();
    void OptArc_Click();
    void optDiameters_Click();

    const QString& units_;
    ProgramEditor& editor_;
    OperatorPrompts& prompts_;

    QRadioButton *optTaper, *OptArc, *optConcave, *optConvex, *optExternal, *optInternal,
        *optDiameters, *optXValues;
    QGroupBox* fraTypeOfArc;
    QCheckBox *chkExtendRoughCuts, *chkBidirectional, *chkArrows;
    QLineEdit *txtStartingZ, *txtEndingZ, *txtExtendZCut, *txtSmallDiameter, *txtLargeDiameter,
        *txtStartingX, *txtEndingX, *txtArcRadius, *txtAngle, *txtLengthOfTaper, *txtFeedRateRough,
        *txtFeedRateFinish, *txtDepthPerPass, *txtFinishingClearance;
    QLabel *lblStartZ, *lblEndZ, *lblStartDiameter, *lblEndDiameter, *lblStartX, *lblEndX,
        *lblArcRadius, *lblAngle, *lblLength;
    PreviewBox* Picture1;
    QPlainTextEdit* txtGCode;
};
