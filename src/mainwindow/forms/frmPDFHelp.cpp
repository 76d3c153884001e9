/*
 * Shows a PDF manual in a multi-page, fit-to-width view with a column of page thumbnails beside
 * it, and gives the Help commands a viewer that creates and reuses one such window. Two
 * connections keep the view and the thumbnails in step: choosing a row jumps the view to that
 * page, and a page change in the view selects the matching row. The public page numbers count from
 * 1, and the navigator and list rows count from 0. QtManualViewer holds the window through a
 * QPointer, which becomes null once the window is deleted on close, so the next call builds a new
 * window.
 */
#include "mainwindow/forms/frmPDFHelp.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

namespace {
// The list column is 40 pixels wider than a thumbnail, leaving room for the scroll bar and item
// margins.
constexpr QSize kThumbnailSize(96, 124);

// The view finds its current page from the scroll position, which a new size (the window being
// maximised, say) lays out afresh; the page shown before the resize is shown after it.
class ManualView final : public QPdfView {
public:
    using QPdfView::QPdfView;

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The page is read before the base class lays the view out again for the new size.
        const int page = pageNavigator()->currentPage();
        QPdfView::resizeEvent(event);
        // The view jumps back only when the page still exists and the layout has moved away from
        // it; the zoom factor is kept.
        if (document() && page < document()->pageCount() && pageNavigator()->currentPage() != page)
            pageNavigator()->jump(page, QPointF(), zoomFactor());
    }
};
} // namespace

frmPDFHelp::frmPDFHelp(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmPDFHelp"));
    setWindowTitle(QStringLiteral("KVORN PDF Help"));
    // The document is a child of the window and is destroyed with it.
    document_ = new QPdfDocument(this);
    AcroPDF1 = new ManualView(this);
    AcroPDF1->setObjectName(QStringLiteral("AcroPDF1"));
    AcroPDF1->setDocument(document_);
    AcroPDF1->setPageMode(QPdfView::PageMode::MultiPage);
    AcroPDF1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    thumbnails_ = new QListWidget(this);
    thumbnails_->setObjectName(QStringLiteral("thumbnails"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setIconSize(kThumbnailSize);
    thumbnails_->setFixedWidth(kThumbnailSize.width() + 40);
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1, as when the list is cleared, is ignored. Comparing with the current page
        // stops the row change caused by the view's own page change from jumping again.
        if (row >= 0 && row + 1 != currentPage())
            goToPage(row + 1);
    });
    connect(AcroPDF1->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this](int page) { thumbnails_->setCurrentRow(page); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(thumbnails_);
    layout->addWidget(AcroPDF1, 1);
}

// The children go after this window's own part: the document closes as it goes, the view
// moves to page 0 and the thumbnails would follow into a window that is no longer there.
frmPDFHelp::~frmPDFHelp() {
    disconnect(AcroPDF1->pageNavigator(), nullptr, this, nullptr);
    disconnect(thumbnails_, nullptr, this, nullptr);
}

bool frmPDFHelp::loadFile(const QString& path) {
    // The old thumbnails go first, so a failed load leaves an empty column.
    thumbnails_->clear();
    if (document_->load(path) != QPdfDocument::Error::None ||
        document_->status() != QPdfDocument::Status::Ready || document_->pageCount() < 1) {
        document_->close();
        return false;
    }
    showThumbnails();
    return true;
}

void frmPDFHelp::showThumbnails() {
    // With the list's signals blocked, adding items does not fire currentRowChanged and move the
    // view.
    const QSignalBlocker quiet(thumbnails_);
    for (int i = 0; i < document_->pageCount(); ++i) {
        const QSizeF points = document_->pagePointSize(i);
        QSize size = kThumbnailSize;
        if (points.width() > 0 && points.height() > 0)
            size = points.scaled(kThumbnailSize, Qt::KeepAspectRatio).toSize();
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(document_->render(i, size))),
                                         QString::number(i + 1), thumbnails_);
        item->setTextAlignment(Qt::AlignHCenter);
    }
}

void frmPDFHelp::goToPage(int page) {
    const int last = document_->pageCount();
    if (last < 1)
        return;
    // For example, page 0 becomes index 0, and page 50 of a 30-page document becomes index 29.
    const int index = std::clamp(page, 1, last) - 1;
    AcroPDF1->pageNavigator()->jump(index, QPointF(), AcroPDF1->zoomFactor());
}

int frmPDFHelp::currentPage() const {
    return AcroPDF1->pageNavigator()->currentPage() + 1;
}

int frmPDFHelp::pageCount() const {
    return document_->pageCount();
}

bool QtManualViewer::showManual(const QString& path, int page) {
    if (!window_) {
        window_ = new frmPDFHelp(owner_);
        // Closing the window deletes it, and window_ then becomes null.
        window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!window_->loadFile(path)) {
        // The window is deleted after a failed load, so the next call starts with a fresh one.
        window_->deleteLater();
        return false;
    }
    window_->showMaximized();
    window_->goToPage(page);
    // Raising and activating bring a reused window to the front.
    window_->raise();
    window_->activateWindow();
    return true;
}
