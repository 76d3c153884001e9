#pragma once

#include "interpreter/MetaCommandReader.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/ProgramFileCommands.h"
#include "mainwindow/ProgramHost.h"
#include "mainwindow/ProgramLoader.h"
#include "mainwindow/ProgramView.h"
#include "mainwindow/WindowPlacement.h"
#include "platform/StatusSink.h"

#include <array>
#include <functional>
#include <QMainWindow>
#include <QRect>

class AppPaths;
class ErrorReporter;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QScrollBar;
class QSettings;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
struct SystemState;

// The main window: lathe picture, counters, file and output panels, status row, G-code editor,
// menus, toolbar and status bar. Controls carry the object names the rest of the program uses
// (`CncDisp`, `lblGcodeFile`, `mnuRunAutoRun`, ...).
class frmMain final : public QMainWindow,
                      public ProgramView,
                      public ProgramHost,
                      public StatusSink,
                      public NamedControls,
                      public ProgramFileCommands {
    Q_OBJECT
public:
    frmMain(SystemState& state, const AppPaths& paths, QSettings& placementStore,
            ErrorReporter& errors, QWidget* parent = nullptr);
    ~frmMain() override;

    // Unloads every window and ends the program when the operator gives up after an error.
    void registerShutdownHook(ErrorReporter& errors);

    InterfaceLock& interfaceLock() { return lock_; }
    ProgramLoader& loader() { return loader_; }
    void setMetaCommandReader(MetaCommandReader& reader);
    // Connected by the runner and the machine state once they exist.
    void setProgramRunningQuery(std::function<bool()> query);
    void setGraphicsModeHook(std::function<void(int16_t)> hook) { graphicsMode_ = std::move(hook); }

    // Opens a program file given at start: its name is shown only once it has loaded.
    void openProgramFromCommandLine(QString path);
    // Shows the current setup file's name in `Label8`; the setup-file reader calls it.
    void showSetupFileName(const QString& name);

    // Toolbar button 1 to 25 (separators included), as the toolbar dispatch counts them.
    QAction* toolbarButton(int index) const;
    QAction* recentFileItem(int index) const;
    LayoutMode layoutMode() const;
    const MainLayout& currentLayout() const { return layout_; }
    void ArrangeMainWindow();

    // True while the window unloads.
    bool mblnUnloading = false;
    // True while the CNC edit mode shows the editor full-screen.
    bool FullScreenEditLayout = false;

    // ProgramView
    QString editorText() const override;
    void setEditorText(const QString& text) override;
    int editorSelectionStart() const override;
    void setEditorSelectionStart(int position) override;
    void setEditorFontName(const QString& family) override;
    QString programLabelCaption() const override;
    void setProgramLabel(const QString& caption) override;
    QString statusPanelText(int panelIndex) const override;
    void setBusyPointer(bool busy) override;

    // ProgramHost
    int16_t load2(int16_t skipDispLoad) override { return loader_.load2(skipDispLoad); }
    bool Save2(int16_t reload) override { return loader_.Save2(reload); }
    void SmartSave(int16_t inPlace) override { loader_.SmartSave(inPlace); }
    void AddProgramLine(int32_t& capacity) override { loader_.AddProgramLine(capacity); }
    void ExtractFilename(const QString& file) override { loader_.ExtractFilename(file); }
    void ShowProgramName() override { loader_.ShowProgramName(); }

    // StatusSink
    void setPanelText(int panelIndex, const QString& text) override;
    QString panelText(int panelIndex) const override { return statusPanelText(panelIndex); }

    // NamedControls
    void setControlEnabled(const char* name, bool enabled) override;
    bool isControlChecked(const char* name) const override;

    // ProgramFileCommands
    void openCommand() override;
    SaveAsResult saveAsCommand() override;
    void clearDialogFileName() override { dialogFileName_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildControls();
    void buildFramesAndOutputs();
    void buildStatusRow();
    void buildStatusBar();
    void applyLayout();
    void fitFileBox(QLabel* box, int threshold);
    void mnuFullScreenCount_Click();
    void mnuViewStatusBar_Click();
    void hscrlOutputs_Change(int position);
    void setCountersOnlyVisible(bool countersOnly);
    void hideFullScreenEditButton();
    void restorePlacement();
    void savePlacement();
    void applyMinimumSize();
    double twipsX() const;
    double twipsY() const;

    SystemState& state_;
    const AppPaths& paths_;
    ErrorReporter& errors_;
    IgnoreMetaCommands noMetaCommands_;
    struct MetaForward final : MetaCommandReader {
        MetaCommandReader* target = nullptr;
        void ParseMetaCommands(const QString& line, bool& shown) override {
            target->ParseMetaCommands(line, shown);
        }
    } meta_;
    UserInterfaceLock lock_;
    ProgramLoader loader_;
    WindowPlacement placement_;
    MainLayout layout_;
    std::function<void(int16_t)> graphicsMode_;
    QString dialogFileName_;
    QRect restoredOuter_;
    bool busy_ = false;

    QWidget* client_ = nullptr;
    QToolBar* Toolbar1 = nullptr;
    std::array<QAction*, 26> toolbarButtons_{};
    std::array<QAction*, 10> mruItems_{};
    QRadioButton *optGraphicsMode = nullptr, *optMachineMode = nullptr,
                 *optMachandGraphMode = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel *Image1 = nullptr, *Image3 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr, *lblCounterX = nullptr, *lblCounterZ = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *MachPerf = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *lblGcodeFile = nullptr, *Label8 = nullptr;
    QWidget *buttonblocker = nullptr, *buttonframe = nullptr;
    std::array<QToolButton*, 8> outputButtons_{};
    QScrollBar* hscrlOutputs = nullptr;
    std::array<QLabel*, kStatusPairs> captions_{}, values_{};
    QToolButton* cmdFullScreenEdit = nullptr;
    QPlainTextEdit* CncDisp = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    std::array<QLabel*, 5> panels_{};
    QTimer *Timer1 = nullptr, *tmrEditZoom = nullptr;
};
