#pragma once

#include <QDialog>

class DiagnosticsSession;
class QLabel;
class QPushButton;

// The Diagnostic Results window: each tested axis's unramped and ramped speed and the feed of
// the ramped one; with both axes tested, Yes adopts them as the machine's speeds and No keeps
// the speeds from before the test; otherwise OK alone.
class frmDiagResults final : public QDialog {
    Q_OBJECT
public:
    explicit frmDiagResults(DiagnosticsSession& session, QWidget* parent = nullptr);

    void cmdYes_Click();
    void cmdNo_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DiagnosticsSession& session_;
    QPushButton *cmdYes = nullptr, *cmdNo = nullptr;
    bool centreNo_ = false;
};
