// Every caption of the main window shows whole in the faces this system has, which are wider
// than the 8.25-point face the window's design measures were made for.
#include "MainWindowRig.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolBar>

#include <string>

namespace {

std::string where(const QWidget* w) {
    return w->objectName().toStdString() + " " + std::to_string(w->x()) + "," +
           std::to_string(w->y()) + " " + std::to_string(w->width()) + "x" +
           std::to_string(w->height());
}

// The siblings stacked over `w` (later in their parent's list) that show over `area`, a
// rectangle in `w`'s own coordinates.
QStringList coveredBy(const QWidget* w, const QRect& area) {
    QStringList over;
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return over;
    const QRect inParent = area.translated(w->pos());
    bool above = false;
    for (QObject* o : parent->children()) {
        auto* sibling = qobject_cast<QWidget*>(o);
        if (!sibling)
            continue;
        if (sibling == w) {
            above = true;
            continue;
        }
        if (above && sibling->isVisible() && !sibling->isWindow() &&
            sibling->geometry().intersects(inParent))
            over << sibling->objectName();
    }
    return over;
}

// Where a label paints its text: as wide as the text advances (word-wrapped text: as its
// lines), as high as its ink, aligned in the label's contents.
QRect labelTextRect(const QLabel* l) {
    const QFontMetrics fm = l->fontMetrics();
    const QRect contents = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(),
                                                      -l->margin());
    QSize needed(fm.horizontalAdvance(l->text()), fm.tightBoundingRect(l->text()).height());
    if (l->wordWrap()) {
        const int flags = int(l->alignment()) | int(Qt::TextWordWrap);
        needed = fm.boundingRect(contents, flags, l->text()).size();
    }
    return QStyle::alignedRect(l->layoutDirection(), l->alignment(), needed, contents);
}

void expectEveryTextShowsWhole(const QWidget& window) {
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            continue;
        const QRect contents = l->contentsRect().adjusted(l->margin(), l->margin(),
                                                          -l->margin(), -l->margin());
        const QRect text = labelTextRect(l);
        EXPECT_TRUE(contents.contains(text))
            << where(l) << " \"" << l->text().toStdString() << "\" needs " << text.width() << "x"
            << text.height();
        const QStringList over = coveredBy(l, text.intersected(l->rect()));
        EXPECT_TRUE(over.isEmpty()) << where(l) << " \"" << l->text().toStdString()
                                    << "\" is covered by " << over.join(' ').toStdString();
    }
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || qobject_cast<QToolBar*>(b->parent()))
            continue;
        // An option needs room for its mark and its caption, a push button for its caption.
        const int needed = qobject_cast<const QRadioButton*>(b)
                               ? b->sizeHint().width()
                               : b->fontMetrics().horizontalAdvance(b->text()) + 4;
        EXPECT_GE(b->width(), needed) << where(b) << " \"" << b->text().toStdString() << "\"";
        // An option whole, its mark too; a push button where its caption stands, centred.
        const QRect shown = qobject_cast<const QRadioButton*>(b)
                                ? b->rect()
                                : QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter,
                                                      QSize(needed, b->fontMetrics().height()),
                                                      b->rect());
        const QStringList over = coveredBy(b, shown);
        EXPECT_TRUE(over.isEmpty()) << where(b) << " is covered by "
                                    << over.join(' ').toStdString();
    }
    for (const QGroupBox* g : window.findChildren<QGroupBox*>()) {
        if (!g->isVisible() || g->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title =
            g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        EXPECT_LE(title.right(), g->rect().right()) << where(g);
    }
    // Every toolbar button stands on the bar, none in an overflow menu, and nothing of the
    // window stands over it.
    const auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator())
            continue;

        const QWidget* button = toolbar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->toolTip().toStdString();
        const QRect onBar(button->mapTo(toolbar, QPoint(0, 0)), button->size());
        EXPECT_LE(onBar.right(), toolbar->rect().right()) << a->toolTip().toStdString();
        const QStringList over = coveredBy(toolbar, onBar);
        EXPECT_TRUE(over.isEmpty()) << "\"" << a->toolTip().toStdString() << "\" at "
                                    << onBar.x() << ".." << onBar.right() << " is covered by "
                                    << over.join(' ').toStdString();
    }
}

TEST(frmMainLayout, EveryCaptionAndToolbarButtonShowsWhole) {
    MainWindowRig r;
    r.w.show();
    QApplication::processEvents();
    const QSize started = r.w.size();
    for (const QSize size : {started, r.w.minimumSize(), QSize(1280, 960)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        r.w.resize(size);
        QApplication::processEvents();
        r.w.ArrangeMainWindow();
        expectEveryTextShowsWhole(r.w);
    }
}

} // namespace
