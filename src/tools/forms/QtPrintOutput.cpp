/*
 * Connects the print commands to Qt printing. openPrinter makes a fresh high-resolution QPrinter
 * on each call, set to write a PDF when pdfPath_ is set. choosePrinter shows the print dialog over
 * that printer, and closePrinter destroys it. The preview lays out for the default printer's page
 * in points, with equal margins on all four sides. It keeps one dialog at a time and repaints the
 * laid-out pages whenever the dialog asks.
 */
#include "tools/forms/QtPrintOutput.h"

#include "settings/Helpers.h"
#include "tools/PagePainter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>

bool QtPrinterDialog::exec(QPrinter& printer) {
    QPrintDialog dialog(&printer, parent_);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

QtPrintOutput::QtPrintOutput(const PrinterInfo& printers, PrinterDialog& dialog,
                             QWidget* previewParent)
    : printers_(printers), dialog_(dialog), previewParent_(previewParent) {}

QtPrintOutput::~QtPrintOutput() {
    delete preview_.data();
}

QPagedPaintDevice* QtPrintOutput::openPrinter() {
    // When no printer is reachable, no QPrinter is created and the command reports the error.
    if (!PrinterAvailable(printers_))
        return nullptr;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdfPath_.isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfPath_);
    }
    return printer_.get();
}

bool QtPrintOutput::choosePrinter() {
    // Returns false when no printer is open, without showing the dialog.
    return printer_ && dialog_.exec(*printer_);
}

void QtPrintOutput::closePrinter() {
    printer_.reset();
}

QPageLayout QtPrintOutput::previewPage() const {
    // A default-constructed QPrinter carries the default printer's page layout.
    const QPrinter printer;
    QPageLayout page = printer.pageLayout();
    page.setUnits(QPageLayout::Point);
    page.setMargins(QMarginsF(kPreviewMarginPoints, kPreviewMarginPoints, kPreviewMarginPoints,
                              kPreviewMarginPoints));
    return page;
}

void QtPrintOutput::showPreview(PageDocument pages) {
    // Only one preview is kept; the previous one is deleted unless it closed itself, in which case
    // the QPointer reads null.
    delete preview_.data();
    auto* preview = new QPrintPreviewDialog(previewParent_);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's printer gets the page the pages were laid out for, so a page that fits paints
    // unscaled.
    preview->printer()->setPageLayout(previewPage());
    // The lambda holds the shared document, so the pages outlive this call and are repainted on
    // every paintRequested.
    auto document = std::make_shared<const PageDocument>(std::move(pages));
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [document](QPrinter* printer) { paintDocument(*document, *printer); });
    preview_ = preview;
    preview->show();
}
