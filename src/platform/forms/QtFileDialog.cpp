#include "platform/forms/QtFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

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

namespace {

// Qt's dialog reads a typed name that holds a double quote as a list of quoted names, so that
// `shop, lathe "B".kvs` would choose a file named B. The dialog chooses one file: the name in
// its box is taken whole, as the operator typed or picked it.
class OneNameDialog final : public QFileDialog {
public:
    explicit OneNameDialog(QWidget* parent) : QFileDialog(parent) {}
    // The path taken whole, when the name held a quote.
    std::optional<QString> wholeName;

    void accept() override {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (!typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString path = QDir::cleanPath(directory().absoluteFilePath(typed));
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            return;
        }
        if (fileMode() == QFileDialog::ExistingFile && !info.isFile()) {
            // As the dialog itself tells a name that is not there.
            QMessageBox::warning(this, windowTitle(),
                                 typed + QStringLiteral("\nFile not found.\nPlease verify the "
                                                        "correct file name was given."));
            return;
        }
        wholeName = path;
        QDialog::accept();
    }
};

} // namespace

std::optional<QString> QtFileDialog::show(const FileDialogRequest& request) {
    OneNameDialog dialog(parent_);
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
    if (dialog.wholeName)
        return dialog.wholeName;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}
