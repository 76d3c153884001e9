#pragma once

#include <cstdint>
#include <QString>

struct ProgramText;

// The File menu's recent-file items as the list sees them.
class RecentFilesMenu {
public:
    virtual ~RecentFilesMenu() = default;
    // Item n (1 to 9): its caption and whether it shows.
    virtual void setRecentFileItem(int n, const QString& caption, bool visible) = 0;
    // "Clear History" and the divider below it.
    virtual void setRecentHistoryVisible(bool visible) = 0;
};

// Up to nine program files used last, most recent first, in ProgramText::RecentFiles (places 1
// to 9; an empty text is an empty place), kept in the list file between runs.
class RecentFilesList {
public:
    // The list file's name in the program folder.
    static constexpr const char* kFileName = "KVORN.MRU";

    RecentFilesList(ProgramText& program, RecentFilesMenu& menu, QString listFile);

    // Reads the list file, one path per line (a comma belongs to the path), into places 1 to 9.
    // UTF-8, or Windows-1252 when the bytes are no valid UTF-8 (a list of an older version).
    // A missing or unreadable file reads nothing; places after the last one read keep their
    // content.
    void LoadMRUList();
    // Writes every non-empty place, in order, one line each, in UTF-8; a failure is quiet.
    void SaveMRUList() const;
    // Puts an existing file at the top; the other entries move down, place 9 falls out.
    void AddToMRUList(const QString& path);
    // The trimmed entry of place n; empty outside 1 to 9.
    QString GetMRUFile(int16_t n) const;
    void ClearMRUList();
    // Removes every later copy of an entry (letter case counts); the entries behind it move up.
    void CompactMRUList();
    void ShowMRUMenu();

    const QString& listFile() const { return listFile_; }

private:
    ProgramText& program_;
    RecentFilesMenu& menu_;
    QString listFile_;
};
