/*
 * Wires the File menu, the nine recent-file items and the toolbar's file buttons to the file
 * commands, and keeps the recent-file menu entries and the editor's drops. New, open, close, DXF
 * import and recent files replace the program, so load wraps them to do nothing while an operation
 * is under way. Save, save as, print and clearing the history run at any time.
 */
#include "mainwindow/forms/frmMain.h"

#include <functional>
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QUrl>

void frmMain::connectFileCommands() {
    const auto on = [this](const char* name, auto command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, command);
    };
    // A program read in would take the place of the one an operation under way carries out.
    const auto load = [this](std::function<void()> command) {
        return [this, command = std::move(command)] {
            // The check is made at each click, not when the signal is connected.
            if (!operationUnderWay())
                command();
        };
    };
    on("mnuFileNew", load([this] { files_.New(); }));
    on("mnuFileOpen", load([this] { files_.Open(); }));
    on("mnuFileClose", load([this] { files_.Close(); }));
    on("mnuFileSave", [this] { files_.Save(); });
    on("mnuFileSaveAs", [this] { files_.SaveAs(); });
    on("mnuFileImportDXF", load([this] { files_.ImportDxf(); }));
    on("mnuFilePrint", [this] { files_.Print(); });
    on("mnuFileClearHistory", [this] { recent_.ClearMRUList(); });
    // Items 1 to 9, each passing its own number as an int16_t.
    for (int n = 1; n <= 9; ++n)
        connect(recentFileItem(n), &QAction::triggered, this,
                load([this, n] { files_.OpenRecent(static_cast<int16_t>(n)); }));

    // The toolbar's file buttons run the same commands.
    onToolbar(1, load([this] { files_.New(); }));
    onToolbar(2, load([this] { files_.Open(); }));
    onToolbar(3, [this] { files_.Save(); });
    onToolbar(4, [this] { files_.Print(); });
}

void frmMain::setRecentFileItem(int n, const QString& caption, bool visible) {
    QAction* item = recentFileItem(n);
    // A number with no matching item is ignored.
    if (!item)
        return;
    // A "&" in a path is shown, not taken as a menu key.
    item->setText(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
    item->setVisible(visible);
}

void frmMain::setRecentHistoryVisible(bool visible) {
    findChild<QAction*>(QStringLiteral("mnuFileClearHistory"))->setVisible(visible);
    findChild<QAction*>(QStringLiteral("mnuMRUDivider"))->setVisible(visible);
}

void frmMain::setLineStatCaption(const QString& caption) {
    findChild<QLabel*>(QStringLiteral("lblLineStat"))->setText(caption);
}

void frmMain::focusEditor() {
    CncDisp->setFocus();
}

// Only files are taken from a drop, and no failure of it is shown.
bool frmMain::editorDrop(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool hasFile =
        data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
    // On drag enter or move the drop is offered only for a local file. Every event returns true,
    // so the editor's own drop handling never runs.
    if (event->type() != QEvent::Drop) {
        if (hasFile)
            event->acceptProposedAction();
        else
            event->ignore();
        return true;
    }
    // Only the first URL is opened. During an operation the file is refused without a message.
    if (hasFile && !operationUnderWay()) {
        event->acceptProposedAction();
        files_.OpenProgramFile(data->urls().first().toLocalFile());
    }
    return true;
}
