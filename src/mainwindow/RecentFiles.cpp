/*
 * Keeps the recent-program list in places 1 to 9 of ProgramText::RecentFiles. LoadMRUList fills
 * the places from the list file, AddToMRUList pushes a new entry on top, and SaveMRUList writes
 * them back. Every change other than a save ends in CompactMRUList or ShowMRUMenu, so the File
 * menu items match the places.
 */
#include "mainwindow/RecentFiles.h"

#include "mainwindow/ProgramFileReader.h"
#include "platform/FileWrite.h"
#include "settings/ProgramText.h"
#include "settings/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
// Loops here index 1 to kPlaces, so the array must hold at least kPlaces + 1 entries.
constexpr int kPlaces = 9;

// The list is kept in UTF-8, so that any file name comes back; a list written in Windows-1252
// by an older version is not valid UTF-8 (unless it is plain ASCII, which reads the same).
std::optional<QString> readListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A decode error means the bytes are not UTF-8, so the same bytes are decoded as Windows-1252
    // instead of keeping replacement characters.
    if (utf8.hasError())
        return fromCp1252(bytes);
    return text;
}

} // namespace

RecentFilesList::RecentFilesList(ProgramText& program, RecentFilesMenu& menu, QString listFile)
    : program_(program), menu_(menu), listFile_(std::move(listFile)) {}

void RecentFilesList::LoadMRUList() {
    // Whole lines: a path may hold commas.
    if (const std::optional<QString> text = readListFile(listFile_)) {
        const QStringList lines = splitTextLines(*text);
        // Lines past the ninth are ignored; a file of three lines changes only places 1 to 3.
        for (int n = 1; n <= kPlaces && n <= lines.size(); ++n)
            program_.RecentFiles[static_cast<size_t>(n)] = lines[n - 1];
    }
    CompactMRUList();
}

void RecentFilesList::SaveMRUList() const {
    QStringList lines;
    for (int n = 1; n <= kPlaces; ++n) {
        const QString& entry = program_.RecentFiles[static_cast<size_t>(n)];
        if (!entry.isEmpty())
            lines.append(entry);
    }
    // Empty places are skipped, so places 1 and 3 filled come back as places 1 and 2 on the next
    // load.
    replaceFileContents(listFile_, joinCrLf(lines).toUtf8());
}

void RecentFilesList::AddToMRUList(const QString& path) {
    // A path that is not an existing file changes no place, but the list is still compacted and
    // the menu redrawn.
    if (QFileInfo(path).isFile()) {
        auto& places = program_.RecentFiles;
        // Shifting from the bottom up drops place 9 first. A path that already sat at place 3 now
        // also sits at place 4, and the compaction below removes that lower copy.
        for (int n = kPlaces; n >= 2; --n)
            places[static_cast<size_t>(n)] = trimBlanks(places[static_cast<size_t>(n - 1)]);
        places[1] = path;
    }
    CompactMRUList();
}

QString RecentFilesList::GetMRUFile(int16_t n) const {
    if (n < 1 || n > kPlaces)
        return {};
    return trimBlanks(program_.RecentFiles[static_cast<size_t>(n)]);
}

void RecentFilesList::ClearMRUList() {
    for (QString& place : program_.RecentFiles)
        place.clear();
    ShowMRUMenu();
}

void RecentFilesList::CompactMRUList() {
    auto& places = program_.RecentFiles;
    // Example: A, B, A, C becomes A, B, C once j = 3 matches place 1; i stops before the last
    // place, which has nothing after it.
    for (int i = 1; i < kPlaces; ++i) {
        if (places[static_cast<size_t>(i)].isEmpty())
            continue;
        int j = i + 1;
        while (j <= kPlaces) {
            if (places[static_cast<size_t>(j)] != places[static_cast<size_t>(i)]) {
                ++j;
                continue;
            }
            // The entry that moves into place j is compared again, so no copy stays behind.
            for (int k = j; k < kPlaces; ++k)
                places[static_cast<size_t>(k)] = places[static_cast<size_t>(k + 1)];
            // An empty place never equals the non-empty entry at i, so the tail emptied here lets
            // j advance and the while loop end.
            places[kPlaces].clear();
        }
    }
    ShowMRUMenu();
}

void RecentFilesList::ShowMRUMenu() {
    // The history is hidden first and shown again by any non-empty entry, so an all-empty list
    // hides it.
    menu_.setRecentHistoryVisible(false);
    for (int n = 1; n <= kPlaces; ++n) {
        const QString& entry = program_.RecentFiles[static_cast<size_t>(n)];
        if (entry.isEmpty()) {
            menu_.setRecentFileItem(n, QString(), false);
            continue;
        }
        // Place 2's caption reads "2 - " followed by the stored entry, untrimmed.
        menu_.setRecentFileItem(n, QString::number(n) + QStringLiteral(" - ") + entry, true);
        menu_.setRecentHistoryVisible(true);
    }
}
