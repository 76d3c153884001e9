#pragma once

#include <QImage>
#include <QPageLayout>

class QPagedPaintDevice;
struct PageDocument;

// The printer and the preview window as the print commands use them.
class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    // The printer for the next document, the system's default printer to begin with; nullptr
    // when no printer can be reached. It stays until closePrinter.
    virtual QPagedPaintDevice* openPrinter() = 0;
    // The printer dialog over the opened printer, without its print-to-file box and its
    // selection range. False when the operator cancels it.
    virtual bool choosePrinter() = 0;
    virtual void closePrinter() = 0;
    // The page the preview lays out for.
    virtual QPageLayout previewPage() const = 0;
    // Shows the pages to the operator.
    virtual void showPreview(PageDocument pages) = 0;
};

// The main window's tool-path picture as it stands.
class ToolPathPicture {
public:
    virtual ~ToolPathPicture() = default;
    virtual QImage toolPathImage() const = 0;
};
