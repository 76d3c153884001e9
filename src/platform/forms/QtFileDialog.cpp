#include "platform/forms/QtFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QStringList QtFileDialog::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        const QString pattern = parts[i + 1];
        const QString wanted = QLatin1Char('(') + pattern + QLatin1Char(')');
        out.append(desc.contains(wanted) ? desc : desc + QLatin1Char(' ') + wanted);
    }
    return out;
}

std::optional<QString> QtFileDialog::show(const FileDialogRequest& request) {
    QFileDialog dialog(parent_);
    // Qt's own dialog, so that the name filters can be told to ignore letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::Filters(QDir::CaseSensitive));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(nameFilters(request.filter));
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    const QFileInfo offered(request.fileName);
    if (!request.fileName.isEmpty() && offered.isAbsolute())
        dialog.setDirectory(offered.absolutePath());
    else if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(offered.fileName());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}
