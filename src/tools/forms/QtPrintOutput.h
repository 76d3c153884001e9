#pragma once

#include "tools/PageBuilder.h"
#include "tools/PrintOutput.h"

#include <memory>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QString>

class PrinterInfo;
class QPrinter;

class QWidget;

// The printer dialog shown over a printer; tests put a scripted one in its place.
class PrinterDialog {
public:
    virtual ~PrinterDialog() = default;
    // False when the operator cancels.
    virtual bool exec(QPrinter& printer) = 0;
};

// Qt's printer dialog without its print-to-file box and its selection range. The copies chosen
// there are printed.
class QtPrinterDialog final : public PrinterDialog {
public:
    explicit QtPrinterDialog(QWidget* parent = nullptr) : parent_(parent) {}
    bool exec(QPrinter& printer) override;

private:
    QWidget* parent_;
};

// Documents go to the system's default printer (or the one the dialog chose); the preview is
// Qt's print preview window over pages built beforehand.
class QtPrintOutput final : public PrintOutput {
public:
    QtPrintOutput(const PrinterInfo& printers, PrinterDialog& dialog, QWidget* previewParent);
    ~QtPrintOutput() override;

    // Every document goes to this PDF file instead of a printer.
    void printToFile(const QString& pdfPath) { pdfPath_ = pdfPath; }

    QPagedPaintDevice* openPrinter() override;
    bool choosePrinter() override;
    void closePrinter() override;
    QPageLayout previewPage() const override;
    void showPreview(PageDocument pages) override;

    // The preview window while it is open.
    QPrintPreviewDialog* previewWindow() const { return preview_; }

    // The preview's margins: 494 twips.
    static constexpr double kPreviewMarginPoints = 494.0 / 20.0;

private:
    const PrinterInfo& printers_;
    PrinterDialog& dialog_;
    QWidget* previewParent_;
    QString pdfPath_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QPrintPreviewDialog> preview_;
};
