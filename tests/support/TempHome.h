#pragma once

#include <QTemporaryDir>

// A throw-away data folder for one test.
class TempHome {
public:
    TempHome() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};
