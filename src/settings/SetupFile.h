#pragma once

#include <QString>

class AppPaths;
class ErrorReporter;
struct InterpreterState;
struct MachineSettings;
struct PartSetup;
struct RunState;
struct SetupKey;
struct ToolTable;

// Where the units of the settings read are shown: the main window's units label.
class UnitsLabel {
public:
    virtual ~UnitsLabel() = default;
    // "IN" or "mm".
    virtual void showUnits(const QString& text) = 0;
};

// The setup file: every machine setting, the tool table and the stored part setup as
// "key =value" lines. One call writes the records to a file or reads them back.
class SetupFile {
public:
    // Besides the records of the file, a read starts the runner's skipping of "/" lines in
    // single step and hands the depth per pass as read to the canned cycles (interpreter).
    SetupFile(MachineSettings& settings, ToolTable& tools, PartSetup& part, RunState& run,
              InterpreterState& interpreter, QString& fileAccessed, UnitsLabel& unitsLabel,
              ErrorReporter& errors, const AppPaths& paths);

    // Mode "L" reads, "S" writes; any other mode only refreshes the units label. The file lies
    // in Folder when that is an absolute path, otherwise in the program folder. A write that fails
    // names the file and its cause; other failures are reported under "SetupKVP (<mode>,
    // <file>)". The work goes on either way.
    // False only when a write failed: the file then holds what it held and the settings in
    // memory stay as they are, still to be saved.
    bool SetupKVP(const QString& mode, const QString& fileName, const QString& folder);

    // Writes the records to the setup file in the program folder and reads it back, as a
    // window that edits part of the records commits them. When the write fails nothing is read
    // back: the records keep what the operator accepted, marked as changed so that the exit
    // offers to save them; false then.
    bool SaveAndReload(const QString& fileName);

    // What a read leaves behind when there is no file to read: the values set before reading,
    // the values derived after it and the units label.
    void UseDefaultsWithoutFile();

    // The session's memory that it gave the Sorvex drive up over a fault (the drive link's
    // flag). Giving up clears SerialSpindleControl for the session only: while the flag is set
    // a write stores the drive as the operator's set-up names it, and a read, which names the
    // drive afresh, ends the flag.
    void keepDriveGivenUp(bool& sorvexGivenUp) { sorvexGivenUp_ = &sorvexGivenUp; }

    // A tool picture's path as the file stores it: by its name alone when it lies in the
    // program folder.
    QString writtenPicturePath(const QString& path) const;

    // The path SetupKVP uses for a file name and folder.
    QString setupFilePath(const QString& fileName, const QString& folder) const;

    // "IN" for inch units, otherwise "mm".
    static QString unitsLabelText(const QString& units);

private:
    void read(const QString& path, const QString& fileName, const QString& label);
    void readItems(const QString& text, const QString& label);
    int16_t readScalar(const SetupKey& key, const QString& value);
    // std::nullopt when the key is not one of the group's; else 0 or the error number.
    std::optional<int16_t> readOutputValue(const QString& key, const QString& value, int output);
    std::optional<int16_t> readToolValue(const QString& key, const QString& value, int tool);
    bool write(const QString& path, const QString& fileName, const QString& label);
    QString storedPicturePath(const QString& value) const;
    void setReadDefaults();
    void deriveAfterRead();
    void showUnits();

    MachineSettings& settings_;
    ToolTable& tools_;
    PartSetup& part_;
    RunState& run_;
    InterpreterState& interpreter_;
    QString& fileAccessed_;
    UnitsLabel& unitsLabel_;
    ErrorReporter& errors_;
    const AppPaths& paths_;
    bool* sorvexGivenUp_ = nullptr;
};
