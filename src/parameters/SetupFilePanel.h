#pragma once

#include <optional>
#include <QString>
#include <QStringList>

class AppPaths;
class DefaultSetup;
class ErrorReporter;
class FileDialog;
class OperatorPrompts;
class ParameterWindow;
class SetupFile;
struct MachineSettings;

// The setup-file panel of the machine parameters dialog without its widgets: the setup files
// of the data folder, Load, Load Defaults, Save As and Set As Default. Setup files live in the
// data folder, where Load lists them, Save writes them and the start-up finds the default one.
class SetupFilePanel {
public:
    struct Services {
        MachineSettings& settings;
        QString& fileAccessed;
        SetupFile& setupFile;
        DefaultSetup& defaults;
        const AppPaths& paths;
        OperatorPrompts& prompts;
        FileDialog& fileDialog;
        ErrorReporter& errors;
        ParameterWindow& window;
    };
    explicit SetupFilePanel(Services services) : s_(services) {}

    // The "*.kvs" files of the data folder, any letter case, sorted by name.
    QStringList setupFiles() const;

    // Makes the selected file current and reads it into the settings; false, after a warning,
    // when no file is selected. The caller refreshes the dialog's controls.
    bool Load(const QString& selected);
    // Reads the start-up setup file named by the pointer file.
    void LoadDefaults();
    // Asks for the file to save as; std::nullopt when the operator cancels. On a choice the
    // chosen name, with ".kvs" when it lacks it, becomes the current setup file; the caller then
    // runs Accept and SaveAsWrite.
    std::optional<QString> chooseSaveAs();
    // Writes the settings to the current setup file in the data folder and shows its name. When
    // the write fails the setup file keeps the name it had before Save As.
    void SaveAsWrite();
    // Makes the current setup file the one the next start loads.
    void SetAsDefault();

    // The current setup file's name as the panel and the main window show it.
    QString shownName() const;
    // The full path last chosen in the Save As dialog.
    const QString& saveAsPath() const { return saveAsPath_; }

    // The font size of the current-file box for a text of `chars` characters in a box
    // `widthTwips` wide: 12, 10 or 8 points; `current` when the text is empty.
    static double fittedFontPoints(int widthTwips, int chars, double current);

private:
    Services s_;
    QString saveAsPath_;
    QString nameBeforeSaveAs_;
};
