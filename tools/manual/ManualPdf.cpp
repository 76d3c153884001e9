/*
 * Lays the manual's items out in a QTextDocument cut into pages the size of the PDF's printable
 * area, then paints it page by page into the PDF. writeManualPdf calls build, numberContents and
 * paint in that order: build inserts the blocks, tables and lists, keeping each heading's position
 * and each contents row's page cell; numberContents reads the headings' pages from the layout and
 * writes them into the contents; paint draws each page's slice with a numbered footer. The
 * contents are laid out with "00" for each number, and numbering fails if writing the real ones
 * moves a heading.
 */
#include "ManualWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {
using Kind = ManualItem::Kind;

constexpr const char* kFamily = "DejaVu Sans";

QTextCharFormat textFormat(double points, bool bold = false) {
    QTextCharFormat f;
    f.setFontFamilies({QString::fromLatin1(kFamily)});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

QTextBlockFormat blockFormat(double above, double below, Qt::Alignment align = Qt::AlignLeft) {
    QTextBlockFormat f;
    f.setTopMargin(above);
    f.setBottomMargin(below);
    f.setAlignment(align);
    return f;
}

// A heading found in the text, with the contents row that names its page.
struct Heading {
    int position; // where its block starts in the document
    QTextTableCell pageCell;
};

class ManualLayout {
public:
    // The layout measures text on the writer, so sizes follow its resolution of 300. footer_ is
    // 0.4 inch, 120 pixels at that resolution, and is taken off each page's height so the text
    // stops above the page number.
    explicit ManualLayout(QPdfWriter& writer) : writer_(writer) {
        doc_.documentLayout()->setPaintDevice(&writer_);
        const QRect paint = writer_.pageLayout().paintRectPixels(writer_.resolution());
        footer_ = writer_.resolution() * 0.4; // room for the page number
        page_ = QSizeF(paint.width(), paint.height() - footer_);
        doc_.setPageSize(page_);
        doc_.setDocumentMargin(0);
        QFont base(QString::fromLatin1(kFamily));
        base.setPointSizeF(10);
        doc_.setDefaultFont(base);
    }

    void build(const std::vector<ManualItem>& items) {
        QTextCursor c(&doc_);
        // first stays true until the document's initial empty block is used, so the manual does
        // not open with an empty line; pageBreak makes the item after the contents start a page;
        // rows is the table that consecutive Row items fill.
        bool first = true;
        bool pageBreak = false;
        QTextTable* rows = nullptr;
        for (size_t i = 0; i < items.size(); ++i) {
            const ManualItem& item = items[i];
            if (item.kind != Kind::Row)
                rows = nullptr;
            if (item.kind != Kind::Bullet)
                list_ = nullptr;
            QTextBlockFormat block;
            QTextCharFormat chars = textFormat(10);
            switch (item.kind) {
            case Kind::Title: {
                // A page's first block keeps no top margin: an empty line of fixed height
                // lowers the title instead.
                QTextBlockFormat spacer;
                // Lengths of the formats count in pixels at 96 dots an inch.
                const double perPixel = writer_.logicalDpiY() / 96.0;
                // Example: with 96 dots an inch perPixel is 1 and the spacer is a quarter of the
                // page; with 300 it is 3.125, and dividing by it keeps the spacer a quarter of the
                // page.
                spacer.setLineHeight(page_.height() * 0.25 / perPixel,
                                     QTextBlockFormat::FixedHeight);
                // The spacer carries any pending page break, so the title opens a new page.
                newBlock(c, first, spacer, textFormat(10), pageBreak);
                pageBreak = false;
                block = blockFormat(0, 12, Qt::AlignHCenter);
                chars = textFormat(28, true);
                break;
            }
            case Kind::Subtitle:
                block = blockFormat(4, 4, Qt::AlignHCenter);
                chars = textFormat(12);
                break;
            case Kind::Contents:
                // The Contents heading always starts a page, and pageBreak then makes the next
                // item start another; this case and Row skip the common code below with continue.
                newBlock(c, first, blockFormat(0, 14), textFormat(18, true), true);
                c.insertText(QStringLiteral("Contents"));
                contents_ = insertContents(c, items, i);
                pageBreak = true;
                continue;
            case Kind::Chapter:
                block = blockFormat(0, 10);
                block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                chars = textFormat(18, true);
                break;
            case Kind::Section:
                block = blockFormat(12, 4);
                chars = textFormat(12, true);
                break;
            case Kind::Paragraph:
                // A paragraph right after a subtitle gets 36 above it, setting it off on the title
                // page.
                block = blockFormat(i > 0 && items[i - 1].kind == Kind::Subtitle ? 36 : 0, 6);
                break;
            case Kind::Bullet:
                block = blockFormat(0, 3);
                break;
            case Kind::Row:
                // A run of rows shares one table: its first row creates it, each later one appends
                // a row, and any other item ends the run.
                if (!rows)
                    rows = newTable(c, first);
                else
                    rows->appendRows(1);
                fillCell(rows->cellAt(rows->rows() - 1, 0), item.text, true);
                fillCell(rows->cellAt(rows->rows() - 1, 1), item.second, false);
                // The cursor moves to the block after the table, so the next item is placed below
                // it.
                c = rows->lastCursorPosition();
                c.movePosition(QTextCursor::NextBlock);
                continue;
            }
            if (pageBreak && item.kind != Kind::Chapter)
                block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            pageBreak = false;
            newBlock(c, first, block, chars, false);
            if (item.kind == Kind::Chapter || item.kind == Kind::Section)
                headingPositions_.push_back(c.block().position());
            if (item.kind == Kind::Bullet) {
                // The first bullet of a run creates a disc list and later ones join it; any other
                // item clears list_, so bullets split by a paragraph form two lists.
                if (list_)
                    list_->add(c.block());
                else
                    list_ = c.createList(QTextListFormat::ListDisc);
            }
            c.insertText(item.text, chars);
        }
    }

    // Writes the page numbers into the contents; false when the contents do not match the
    // headings or filling them in moved a heading to another page.
    bool numberContents(QString* error) {
        if (contents_.size() != headingPositions_.size()) {
            *error = QStringLiteral("contents and headings differ");
            return false;
        }
        // Pages are read while the cells still hold "00"; each placeholder is selected to the end
        // of its block and replaced. A number whose width rewraps the contents and pushes a
        // heading onto another page makes the second reading differ.
        const std::vector<int> before = headingPages();
        for (size_t i = 0; i < contents_.size(); ++i) {
            QTextCursor cell = contents_[i].firstCursorPosition();
            cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cell.insertText(QString::number(before[i]));
        }
        if (headingPages() != before) {
            *error = QStringLiteral("the contents page overflows");
            return false;
        }
        return true;
    }

    void paint() {
        QPainter painter(&writer_);
        const int pages = doc_.pageCount();
        QFont footerFont(QString::fromLatin1(kFamily));
        footerFont.setPointSizeF(8);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                writer_.newPage();
            painter.save();
            // The document is one long strip of pages: shifting it up by p page heights brings
            // page p's slice to the top of the sheet.
            painter.translate(0, -p * page_.height());
            QAbstractTextDocumentLayout::PaintContext context;
            // Only what lies on this page: a block merely touching its edge would otherwise be
            // written, clipped out of sight, into the page's text as well.
            context.clip = QRectF(QPointF(0, p * page_.height()), page_).adjusted(0, 1, 0, -1);
            painter.setClipRect(context.clip);
            doc_.documentLayout()->draw(&painter, context);
            painter.restore();
            if (p > 0) { // the title page carries no number
                painter.setFont(footerFont);
                // The footer band lies below page_ but inside the paint rect, and shows p + 1, the
                // same numbering headingPages uses.
                painter.drawText(QRectF(0, page_.height(), page_.width(), footer_),
                                 Qt::AlignHCenter | Qt::AlignBottom,
                                 QStringLiteral("Corvane Pro Manual - page %1").arg(p + 1));
            }
        }
    }

private:
    void newBlock(QTextCursor& c, bool& first, const QTextBlockFormat& block,
                  const QTextCharFormat& chars, bool pageBreak) {
        QTextBlockFormat f = block;
        if (pageBreak)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // The first item reuses the document's initial block by setting its formats; every later
        // one inserts a new block.
        if (first) {
            c.setBlockFormat(f);
            c.setBlockCharFormat(chars);
            first = false;
        } else {
            c.insertBlock(f, chars);
        }
    }

    QTextTable* newTable(QTextCursor& c, bool& first, int rows = 1) {
        if (first) {
            c.setBlockFormat(blockFormat(0, 0));
            first = false;
        }
        QTextTableFormat table;
        table.setBorder(0.5);
        table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        table.setCellPadding(3);
        table.setCellSpacing(0);
        table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 24),
                                         QTextLength(QTextLength::PercentageLength, 76)});
        table.setBottomMargin(6);
        return c.insertTable(rows, 2, table);
    }

    static void fillCell(const QTextTableCell& cell, const QString& text, bool bold) {
        QTextCursor c = cell.firstCursorPosition();
        c.insertText(text, textFormat(9.5, bold));
    }

    // One row per heading after the contents marker; chapters bold, sections indented.
    std::vector<QTextTableCell> insertContents(QTextCursor& c, const std::vector<ManualItem>& items,
                                               size_t from) {
        std::vector<const ManualItem*> headings;
        for (size_t i = from + 1; i < items.size(); ++i)
            if (items[i].kind == Kind::Chapter || items[i].kind == Kind::Section)
                headings.push_back(&items[i]);
        std::vector<QTextTableCell> pageCells;
        // With no headings after the marker no table is made, and the empty list then matches only
        // when no heading was recorded.
        if (headings.empty())
            return pageCells;
        QTextTableFormat table;
        table.setBorder(0);
        table.setCellPadding(1);
        table.setCellSpacing(0);
        table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                         QTextLength(QTextLength::PercentageLength, 10)});
        QTextTable* t = c.insertTable(static_cast<int>(headings.size()), 2, table);
        for (size_t r = 0; r < headings.size(); ++r) {
            const bool chapter = headings[r]->kind == Kind::Chapter;
            QTextCursor name = t->cellAt(static_cast<int>(r), 0).firstCursorPosition();
            QTextBlockFormat indent;
            indent.setLeftMargin(chapter ? 0 : 18);
            // Each chapter but the first gets 5 above it, and the page cell copies that margin so
            // both cells of a row line up.
            indent.setTopMargin(chapter && r > 0 ? 5 : 0);
            name.setBlockFormat(indent);
            name.insertText(headings[r]->text, textFormat(chapter ? 10.5 : 9.5, chapter));
            QTextCursor page = t->cellAt(static_cast<int>(r), 1).firstCursorPosition();
            QTextBlockFormat right;
            right.setAlignment(Qt::AlignRight);
            right.setTopMargin(indent.topMargin());
            page.setBlockFormat(right);
            page.insertText(QStringLiteral("00"), textFormat(chapter ? 10.5 : 9.5, chapter));
            pageCells.push_back(t->cellAt(static_cast<int>(r), 1));
        }
        c = t->lastCursorPosition();
        c.movePosition(QTextCursor::NextBlock);
        return pageCells;
    }

    std::vector<int> headingPages() {
        std::vector<int> pages;
        QAbstractTextDocumentLayout* layout = doc_.documentLayout();
        for (int position : headingPositions_) {
            const QRectF box = layout->blockBoundingRect(doc_.findBlock(position));
            // Example: a heading whose block starts at 3500 pixels, with pages 3000 high, is on
            // page 2.
            pages.push_back(static_cast<int>(box.top() / page_.height()) + 1);
        }
        return pages;
    }

    QPdfWriter& writer_;
    QTextDocument doc_;
    // The text area of one page in device pixels: the paint rect less the footer band.
    QSizeF page_;
    double footer_ = 0;
    QTextList* list_ = nullptr;
    // Page-number cells of the contents rows, in the rows' order.
    std::vector<QTextTableCell> contents_;
    std::vector<int> headingPositions_;
};
} // namespace

bool writeManualPdf(const std::vector<ManualItem>& items, QIODevice& pdf, QString* error) {
    QPdfWriter writer(&pdf);
    // A4 with 20 mm at the sides, 18 at the top and 14 at the bottom; the resolution is set before
    // the layout reads it.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Corvane Pro Manual"));
    writer.setCreator(QStringLiteral("Corvane Pro"));
    ManualLayout layout(writer);
    layout.build(items);
    // Nothing is painted when the contents cannot be numbered; error then says why.
    if (!layout.numberContents(error))
        return false;
    layout.paint();
    return true;
}
