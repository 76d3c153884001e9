#include "platform/FileWrite.h"

#include <QFile>
#include <QSaveFile>

bool replaceFileContents(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool appendFileContents(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 oldSize = file.size();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written)
        file.resize(oldSize);
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
