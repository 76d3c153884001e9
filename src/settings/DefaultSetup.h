#pragma once

#include <optional>
#include <QString>

class AppPaths;
class ErrorReporter;
class SetupFile;
struct MachineSettings;

// The pointer file "fenra.def" in the program folder names the setup file loaded at start-up.
class DefaultSetup {
public:
    static constexpr const char* kPointerFileName = "fenra.def";

    DefaultSetup(MachineSettings& settings, QString& fileAccessed, SetupFile& setupFile,
                 ErrorReporter& errors, const AppPaths& paths);

    // Reads the pointer file and loads the setup file it names from the program folder. Without
    // a usable name the records keep their values apart from what a read sets in any case.
    void LoadDefaults();
    // Whether LoadDefaults finds a setup to read: the pointer file names a setup file that is
    // there.
    bool setupInPlace() const;

    // Writes the pointer file naming the current setup file, then saves the settings to it. A
    // name the next start could not load from the pointer file (pointerRefusal) is not written:
    // the pointer file stays as it was, and the word for the operator comes back.
    std::optional<QString> SaveDefaults();

    // Why the next start could not load `name` from the pointer file, as a sentence for the
    // operator, with what to do: a name the file cannot store, or one it would read as another
    // name; with `mustExist`, a file that is not in the program folder too. std::nullopt when it
    // can.
    std::optional<QString> pointerRefusal(const QString& name, bool mustExist) const;
    // The operator's word when `name` cannot be the default: the name and the reason.
    static QString refusedDefaultText(const QString& name, const QString& reason);

    // Makes fileName the current setup file and gives back the program folder.
    void SetSetupFileName(const QString& fileName, QString& folder);

    // A name from the pointer file must stay inside the program folder: no folder separator,
    // and not "." or ".." alone.
    static bool isPlainFileName(const QString& name);

private:
    MachineSettings& settings_;
    QString& fileAccessed_;
    SetupFile& setupFile_;
    ErrorReporter& errors_;
    const AppPaths& paths_;
};
