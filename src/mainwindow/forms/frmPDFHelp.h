#pragma once

#include "mainwindow/HelpCommands.h"

#include <QPointer>
#include <QWidget>

class QListWidget;
class QPdfDocument;
class QPdfView;

// The manual's window: the PDF view `AcroPDF1` with a column of page thumbnails beside it.
class frmPDFHelp final : public QWidget {
    Q_OBJECT
public:
    explicit frmPDFHelp(QWidget* owner = nullptr);
    ~frmPDFHelp() override;

    // False when the file is not a readable PDF; the window then shows nothing.
    bool loadFile(const QString& path);
    // Counted from 1; a page beyond the document goes to its last page.
    void goToPage(int page);
    // Counted from 1.
    int currentPage() const;
    int pageCount() const;

private:
    void showThumbnails();

    QPdfDocument* document_ = nullptr;
    QPdfView* AcroPDF1 = nullptr;
    QListWidget* thumbnails_ = nullptr;
};

// Shows the manual in one frmPDFHelp window, which later Help commands reuse.
class QtManualViewer final : public ManualViewer {
public:
    explicit QtManualViewer(QWidget* owner) : owner_(owner) {}
    bool showManual(const QString& path, int page) override;
    frmPDFHelp* window() const { return window_; }

private:
    QWidget* owner_;
    QPointer<frmPDFHelp> window_;
};
