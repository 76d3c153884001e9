#pragma once

#include "parameters/ApplyParameters.h"
#include "parameters/ParameterFields.h"
#include "parameters/SetupFilePanel.h"
#include "parameters/SpindleDriveDetection.h"

#include <functional>
#include <memory>
#include <QDialog>
#include <QHash>

class AppPaths;
class ComPorts;
class DefaultSetup;
class ErrorReporter;
class FileDialog;
class OperatorPrompts;
class ParameterLinks;
class ParameterPassword;
class ParameterWindow;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class SetupFile;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct PartSetup;
struct RunState;
struct SpindleDriveLink;
struct ToolTable;

// The machine parameters dialog "Machine Parameters": twelve tabs over the machine settings,
// the setup-file panel on the right, and Accept, Cancel and Save along the bottom. It works on
// its controls and writes the settings on Accept; Cancel (also Esc and the window's close box)
// puts back the settings of the opening.
class machParam final : public QDialog {
    Q_OBJECT
public:
    struct Records {
        MachineSettings& settings;
        ToolTable& tools;
        PartSetup& part;
        MachineState& machine;
        RunState& run;
        InterpreterState& interpreter;
        const ControllerLink& link;
        SpindleDriveLink& spindle;
        QString& fileAccessed;
    };
    // The serial spindle page's "Get Settings" and "Write Default VFD Settings" and the jog key
    // page's assign buttons ("X -", "X +", "Z -", "Z +" as 0 to 3) belong to the drive detection
    // and the key assignment; a button whose action is not given stays disabled.
    struct PageActions {
        std::function<void(machParam&)> getSpindleSettings;
        std::function<void(machParam&)> writeVfdDefaults;
        std::function<void(machParam&, int key)> assignJogKey;
    };
    struct Services {
        SetupFile& setupFile;
        DefaultSetup& defaults;
        ParameterLinks& links;
        ParameterWindow& window;
        OperatorPrompts& prompts;
        FileDialog& fileDialog;
        ErrorReporter& errors;
        const AppPaths& paths;
        const ComPorts& ports;
        ParameterPassword& password;
        std::function<void()> convertAll;
        PageActions actions;
    };
    machParam(Records records, Services services, QWidget* parent = nullptr);
    ~machParam() override;

    // Copies the settings into the controls; option and check box rules run as on a click.
    void LoadSetupParams();
    // Accept: the controls into the settings, the links set up again, the dialog closed.
    void cmdGlobalApply_Click();
    void cmdGlobalCancel_Click();
    void cmdGlobalSave_Click();
    void cmdLoad_Click();
    void cmdLoadDefaults_Click();
    void cmdSaveAs_Click();
    void cmdSetDefaults_Click();

    // The serial spindle page as the detection reads and shows it.
    SerialSpindleChoice spindleChoice() const;
    QString spindlePortText() const;
    // While detection runs: "Please Wait !", the wait cursor, the dialog disabled.
    void showSpindleBusy(bool busy);
    // The entries a kept detection found selected in the rate and line lists.
    void showDetectedSpindleSettings(const SpindleDriveDetection::Outcome& outcome);
    // An assigned jog key (0 to 3 as the assign buttons): its code box and the keycaps.
    void showJogKeyCode(int key, int16_t code);
    // The keycap picture of each of the four code boxes.
    void LoadJKpics();

    // The controls as they stand.
    ParameterPage page() const;
    const OpeningValues& opening() const { return opening_; }
    // The Password tab's page, which the access password fills.
    QWidget* passwordPage() const { return passwordPage_; }
    QTabWidget* tabs() const { return tabs_; }
    // The Password tab brought to the front (the way back from a password file that cannot be
    // read).
    void showPasswordPage();

    void reject() override;
    void done(int result) override;

private:
    // Builders of the named controls.
    QLineEdit* box(const char* name, const QString& text = {});
    QLabel* label(const char* name, const QString& caption);
    QRadioButton* option(const char* name, const QString& caption, QButtonGroup* group);
    QCheckBox* check(const char* name, const QString& caption);
    QComboBox* combo(const char* name, bool editable = false);
    QLineEdit* namedBox(const char* name) const;
    template <typename T> T* named(const char* name) const;

    QWidget* buildMachinePage();
    QWidget* buildControllerPage();
    QWidget* buildSpeedsPage();
    QWidget* buildAxisPage();
    QWidget* buildLimitsPage();
    QWidget* buildJogKeysPage();
    QWidget* buildBacklashPage();
    QWidget* buildAdvancedPage();
    QWidget* buildToolChangerPage();
    QWidget* buildSerialSpindlePage();
    QWidget* buildOutputsPage();
    QWidget* buildPasswordPage();
    QWidget* buildSetupFilePanel();
    void connectRules();
    void openingSequence();
    void fillLists();

    void applyPage(const ParameterPage& page);
    void controllerRule(bool rx720);
    void setControllerEnables(bool rx720);
    void closedLoopRule(bool changedIsChecked, bool otherChecked);
    void setClosedLoopEnabled(bool on);
    void driveRule();
    void unitsRule(bool metric);
    void tabRule(int index);
    void roundJogBox(QLineEdit* box);
    void showCurrentSetupFile();
    void setEnabledByName(std::initializer_list<const char*> names, bool on);
    // Scrolls the pages to the current tab of the strip.
    void showCurrentTab();
    // Centred on the screen, and no larger than it: on a small screen the pages scroll while
    // Accept, Cancel and Save stay in view.
    void fitToScreen();
    void unload(int result);
    // False, after telling the operator which box and why, when a box cannot become its
    // setting; that box's tab is shown and the box takes the focus.
    bool checkControls();

    Records r_;
    Services s_;
    ApplyParameters apply_;
    SettingsSnapshot snapshot_;
    SetupFilePanel panel_;
    OpeningValues opening_;
    bool loading_ = false;
    bool unloading_ = false;

    class PagesArea;
    PagesArea* pagesArea_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* passwordPage_ = nullptr;
    QListWidget* flbSelMSU = nullptr;
    QLineEdit* txtSelFile = nullptr;
    QHash<QString, QButtonGroup*> groups_;
    // The context of what answers the application's focus and the pages' own events. The
    // destructor ends it first: the pages give up the focus as they go, after this dialog's own
    // part is gone, and nothing of the dialog may answer them then.
    std::unique_ptr<QObject> whileWhole_ = std::make_unique<QObject>();
};
