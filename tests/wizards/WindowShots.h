#pragma once

#include <QDir>
#include <QTest>
#include <QWidget>

// Saves a window's picture when CORVANE_WIZARD_SHOTS names a folder, to look at it.
inline void shoot(QWidget& w, const char* name) {
    const QString folder = qEnvironmentVariable("CORVANE_WIZARD_SHOTS");
    if (folder.isEmpty())
        return;
    w.show();
    QTest::qWait(50);
    w.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}
