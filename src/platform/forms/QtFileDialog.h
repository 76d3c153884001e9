#pragma once

#include "platform/FileDialog.h"

#include <QStringList>

class QWidget;

// The common file dialog as a Qt file dialog owned by the given window. Name patterns match
// without regard to letter case, so "*.cnc" also lists PART1.CNC.
class QtFileDialog final : public FileDialog {
public:
    explicit QtFileDialog(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<QString> show(const FileDialogRequest& request) override;

    // "Desc|pattern|Desc2|pattern2" as Qt name filters, each "Desc (pattern)".
    static QStringList nameFilters(const QString& filter);

private:
    QWidget* parent_;
};
