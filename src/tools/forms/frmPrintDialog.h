#pragma once

#include "tools/PrintCommands.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Print Options: the program listing, the tool-path picture or both, printed or previewed. Not
// modal; printing and the close box unload it, a preview only hides it, so its choices stay
// for the next opening.
class frmPrintDialog final : public QDialog {
    Q_OBJECT
public:
    frmPrintDialog(PrintCommands::Ports ports, QWidget* parent = nullptr);

    void cmdPrint_Click();
    void cmdPrnPreview_Click();
    // The layout of the option selected.
    PrintLayout selectedLayout() const;
    PrintCommands& commands() { return commands_; }

    QGroupBox* Frame1 = nullptr;
    QRadioButton* PrnDlgOpt1 = nullptr;
    QRadioButton* PrnDlgOpt2 = nullptr;
    QRadioButton* PrnDlgOpt3 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboFontSize = nullptr;
    QPushButton* cmdPrnPreview = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void after(PrintCommands::After next);

    PrintCommands commands_;
    bool placed_ = false;
};
