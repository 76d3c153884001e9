#pragma once

#include <optional>
#include <QString>

// What os.dat holds: the operating-system name and, when present, the anti-virus message switch.
struct OsInfo {
    QString name;
    std::optional<QString> antiVirusSwitch;
};

// "os.dat", looked for first in the root folder of the program's drive and then in the program
// folder. Its items are read like sequential-file input: separated by a comma or a line end,
// text in double quotes allowed.
class OsInfoFile {
public:
    static constexpr const char* kFileName = "os.dat";
    // The second item that stops the anti-virus warning.
    static constexpr const char* kNoMessage = "No_Msg";
    // The name written when no os.dat is found, since this system detects itself in-process.
    static constexpr const char* kDetectedName = "LINUX";

    // rootFolder is "/" in the program; tests give a folder of their own.
    OsInfoFile(QString rootFolder, QString programFolder);
    // The program's own: the file system root, then the data folder.
    static OsInfoFile forDataFolder(const QString& dataFolder);

    QString rootPath() const;
    QString programFolderPath() const;

    // The root file when it exists, else the program folder's; std::nullopt when neither does.
    std::optional<QString> locate() const;
    // Where the anti-virus window rewrites: the root file when it exists, else the program
    // folder's, whether that exists or not.
    QString rewritePath() const;

    // std::nullopt when the file cannot be read or holds no first item.
    static std::optional<OsInfo> read(const QString& path);
    // Replaces the file with the name alone, or the name and the switch, one item a line.
    static bool write(const QString& path, const QString& name,
                      const std::optional<QString>& antiVirusSwitch = std::nullopt);

private:
    QString rootFolder_;
    QString programFolder_;
};
