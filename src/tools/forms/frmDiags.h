#pragma once

#include "motion/MoveSeams.h"
#include "tools/DiagnosticsSession.h"

#include <functional>
#include <QDialog>
#include <QString>

class AppPaths;
class InterfaceLock;
class PrinterInfo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RunDialogs;

// The Diagnostics window: the test parameters, Begin, the message window with every log entry,
// Show Last, Print and Exit. While a test runs, a key opens the pause window.
class frmDiags final : public QDialog,
                       public DiagnosticsMessages,
                       public DiagnosticsWindowView,
                       public DiagnosticsSpeedView {
    Q_OBJECT
public:
    // What the window needs besides the machine and the records.
    struct Parts {
        Clock& clock;
        EventPump& pump;
        ErrorReporter& errors;
        OperatorPrompts& prompts;
        const AppPaths& paths;
        const PrinterInfo& printers;
        RunDialogs& pause;
        InterfaceLock& lock;
    };
    frmDiags(DiagnosticsRun::Records records, const MessageTexts& messages,
             DiagnosticsMachine& machine, Parts parts, QWidget* parent = nullptr);
    ~frmDiags() override;

    DiagnosticsSession& session() { return session_; }
    QString messageText() const;
    // The results window, modal; tests put their own answer in its place.
    void setResultsWindow(std::function<void()> show) { showResults_ = std::move(show); }

    void cmdBegin_Click();
    void cmdGetLastLogFile_Click();
    void cmdPrint_Click();
    void cmdCancel_Click();
    void reject() override;

    // DiagnosticsMessages
    void appendMessage(const QString& text) override;
    // DiagnosticsWindowView
    void setBusy(bool busy) override;
    void resetMessages() override;
    void showResults() override;
    void showStartSpeed(const QString& text) override;
    // DiagnosticsSpeedView
    bool diagnosticsVisible() const override { return isVisible(); }
    void ShowSpeedCaption(const QString& caption) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void fillBoxes(const DiagnosticsBoxes& b);
    DiagnosticsBoxes readBoxes() const;
    void pauseTest();

    Parts s_;
    RunState& run_;
    DiagnosticsLog log_;
    DiagnosticsSession session_;
    std::function<void()> showResults_;
    bool busy_ = false;
    bool closeBox_ = false;
    // The close box was pressed during a test: the window closes once the test is over.
    bool closeAfterTest_ = false;

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QCheckBox *chkXaxis = nullptr, *chkZaxis = nullptr;
    QLabel *Label3 = nullptr, *Label6 = nullptr;
    QLineEdit *txtDiagXDis = nullptr, *txtDiagZDis = nullptr, *txtRampedXDist = nullptr,
              *txtRampedZDist = nullptr, *txtDiagStartSpd = nullptr, *txtDiagChgSpd = nullptr,
              *Txtdiagaccel = nullptr, *txtDiagToler = nullptr;
    QPlainTextEdit* txtDiagMsgs = nullptr;
    QPushButton *cmdBegin = nullptr, *cmdGetLastLogFile = nullptr, *cmdPrint = nullptr,
                *cmdCancel = nullptr;
};
