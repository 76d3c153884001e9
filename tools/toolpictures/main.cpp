// Writes the default tool pictures: corvane_tool_pictures <data/defaults folder>
#include "ToolPictureArt.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

// Writes every shipped tool picture, each followed by its mirrored twin, as a GIF under the given
// folder; it exits with 2 on a wrong argument count and with 1 at the first file it cannot write.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane_tool_pictures <folder>\n");
        return 2;
    }
    const QDir folder(args[1]);
    for (const ToolPictureArt& picture : shippedToolPictures()) {
        const QString path = folder.filePath(picture.name);
        // Names such as "tools/boring.gif" need their subfolder made first.
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit, so a failure leaves any earlier file there
        // whole.
        if (!file.open(QIODevice::WriteOnly) || !file.write(encodeGif(picture)) || !file.flush() ||
            !file.commit()) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
