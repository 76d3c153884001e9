#pragma once

#include <QDialog>

class FindReplace;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ProgramText;

// The modeless Find/Replace window over the G-code editor. It deletes itself when closed; the
// texts used last stay in ProgramText.
class frmFindReplace final : public QDialog {
    Q_OBJECT
public:
    frmFindReplace(FindReplace& search, ProgramText& program, QWidget* mainWindow);

    // Shows the window (or brings it forward), centred across the main window.
    void showOverMainWindow();
    // What Edit > Replace does: replacing allowed and the last replacement text filled in.
    void allowReplace();

    void done(int result) override;

private:
    void chkReplace_Click();
    void setReplaceEnabled(bool enabled);

    FindReplace& search_;
    ProgramText& program_;
    QWidget* mainWindow_;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit *txtFindWhat = nullptr, *txtReplaceWith = nullptr;
    QCheckBox *chkReplace = nullptr, *chkWholeWord = nullptr;
    QPushButton *cmdFindNext = nullptr, *cmdCancel = nullptr, *cmdReplace = nullptr,
                *cmdReplaceAll = nullptr;
};
