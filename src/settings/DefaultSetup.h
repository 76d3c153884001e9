#pragma once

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

    // Writes the pointer file naming the current setup file, then saves the settings to it.
    void SaveDefaults();

    // Makes fileName the current setup file and gives back the program folder.
    void SetSetupFileName(const QString& fileName, QString& folder);

    // A name from the pointer file must stay inside the program folder.
    static bool isPlainFileName(const QString& name);

private:
    MachineSettings& settings_;
    QString& fileAccessed_;
    SetupFile& setupFile_;
    ErrorReporter& errors_;
    const AppPaths& paths_;
};
