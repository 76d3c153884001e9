// Machine Parameters opened from the main window's Options menu on the screens of
// tests/fixtures/offscreen-small-and-large.json: a 1024 x 768 screen and a 1920 x 1080 one
// to its right.
#include "OnModal.h"
#include "parameters/forms/machParam.h"
#include "ParametersWindowRig.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <map>
#include <set>

namespace {
std::string text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// The main window on the given screen, with the program's Machine Parameters launcher.
struct ParametersWindow : ParametersWindowRig {
    explicit ParametersWindow(QScreen* screen) {
        const QRect room = screen->availableGeometry();
        w.move(room.topLeft() + QPoint(20, 20));
        w.resize(700, 560);
        w.show();
        w.windowHandle()->setScreen(screen);
        w.setDialogLaunchers(launcher);
    }
};

// Opens Machine Parameters and checks, on every tab, that the dialog lies on the screen and that
// every button shown can be brought into view there: Accept, Cancel and Save without scrolling.
// Returns the dialog's frame and whether its pages needed scroll bars.
std::pair<QRect, bool> openAndReachEveryButton(ParametersWindow& rig, const QRect& room) {
    QRect frame;
    bool scrolls = true;
    onModal<machParam>([&](machParam* dialog) {
        frame = dialog->frameGeometry();
        EXPECT_TRUE(room.contains(frame)) << text(frame) << " on " << text(room);
        auto* pages = dialog->findChild<QScrollArea*>(QStringLiteral("scrPages"));
        const auto inPages = [pages](QWidget* w) { return pages && pages->isAncestorOf(w); };
        if (pages)
            scrolls = pages->horizontalScrollBar()->maximum() > 0 ||
                      pages->verticalScrollBar()->maximum() > 0;
        for (const char* name : {"cmdGlobalApply", "cmdGlobalCancel", "cmdGlobalSave"}) {
            auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_FALSE(inPages(button)) << name << " scrolls away";
        }
        QTabWidget* tabs = dialog->tabs();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(dialog))
                    continue;
                const std::string what =
                    tabs->tabText(tab).toStdString() + ": " + button->text().toStdString();
                QRect seen = dialog->rect();
                if (inPages(button)) {
                    pages->ensureWidgetVisible(button, 0, 0);
                    seen = QRect(pages->viewport()->mapTo(dialog, QPoint(0, 0)),
                                 pages->viewport()->size());
                }
                const QRect place(button->mapTo(dialog, QPoint(0, 0)), button->size());
                EXPECT_TRUE(seen.contains(place)) << what << " at " << text(place);
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(room.contains(onScreen)) << what << " at " << text(onScreen);
            }
        }
        dialog->reject();
    });
    rig.action("mnuOptMachParam")->trigger();
    return {frame, scrolls};
}

// What Tab reaches: a control, or for the options of one exclusive group the group, as Tab
// lands on the chosen option only and the arrow keys move between them.
const QObject* tabStop(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
        if (b->group() && b->group()->exclusive())
            return b->group();
        if (b->autoExclusive())
            return b->parentWidget();
    }
    return w;
}

std::string nameOf(const QWidget* w) {
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return name.toStdString();
}

// On every tab, Tab from the tab strip goes round every enabled control that shows: the tab's,
// the setup-file column's and the buttons along the bottom; each control that takes the focus
// is in view, the pages scrolled to it. Shift+Tab goes round the same way back.
void tabReachesEveryControlInView(machParam* dialog) {
    QApplication::setActiveWindow(dialog);
    ASSERT_EQ(QApplication::activeWindow(), dialog);
    auto* pages = dialog->findChild<QScrollArea*>(QStringLiteral("scrPages"));
    ASSERT_NE(pages, nullptr);
    QTabWidget* tabs = dialog->tabs();
    QTabBar* strip = tabs->tabBar();
    const auto expectInView = [pages](QWidget* w, const QRect& part) {
        const QRect view(QPoint(0, 0), pages->viewport()->size());
        const QRect place(w->mapTo(pages->viewport(), part.topLeft()), part.size());
        EXPECT_TRUE(view.contains(place))
            << nameOf(w) << " at " << text(place) << " out of " << text(view);
    };
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        const std::string page = tabs->tabText(tab).toStdString();
        std::map<const QObject*, std::string> controls;
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->focusProxy() && w->window() == dialog)
                controls.emplace(tabStop(w), nameOf(w));
        }
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(page + (key == Qt::Key_Tab ? ", Tab" : ", Shift+Tab"));
            strip->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), strip)
                << (QApplication::focusWidget() ? nameOf(QApplication::focusWidget()) : "none");
            std::set<const QObject*> reached{strip};
            for (int press = 0; press < 400; ++press) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QWidget* now = QApplication::focusWidget();
                ASSERT_NE(now, nullptr);
                if (now == strip)
                    break;
                reached.insert(tabStop(now));
                if (pages->widget()->isAncestorOf(now))
                    expectInView(now, now->rect());
            }
            // Of the strip, the tab it stands on.
            expectInView(strip, strip->tabRect(strip->currentIndex()));
            EXPECT_EQ(QApplication::focusWidget(), strip) << "Tab never came round";
            for (const auto& [control, name] : controls)
                EXPECT_TRUE(reached.count(control)) << name << " is never reached";
        }
    }
}

QScreen* screenNamed(const char* name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name))
            return screen;
    }
    return nullptr;
}
} // namespace

TEST(MachineParametersOnTheScreen, OnA1024By768ScreenItFitsAndEveryButtonCanBeReached) {
    QScreen* small = screenNamed("Small");
    ASSERT_NE(small, nullptr) << "run with QT_QPA_PLATFORM=offscreen:configfile="
                                 "tests/fixtures/offscreen-small-and-large.json";
    ASSERT_EQ(small->size(), QSize(1024, 768));
    ParametersWindow rig(small);
    ASSERT_EQ(rig.w.screen(), small);
    const QRect room = small->availableGeometry();
    const auto [frame, scrolls] = openAndReachEveryButton(rig, room);
    EXPECT_TRUE(scrolls);
    // The width is the screen's; what is left of the height is shared alike above and below.
    EXPECT_EQ(frame.width(), room.width());
    EXPECT_LE(std::abs(frame.center().y() - room.center().y()), 1) << text(frame);
}

TEST(MachineParametersOnTheScreen, OnALargeScreenItIsWholeAndCentred) {
    QScreen* large = screenNamed("Large");
    ASSERT_NE(large, nullptr) << "run with QT_QPA_PLATFORM=offscreen:configfile="
                                 "tests/fixtures/offscreen-small-and-large.json";
    ParametersWindow rig(large);
    ASSERT_EQ(rig.w.screen(), large);
    const QRect room = large->availableGeometry();
    const auto [frame, scrolls] = openAndReachEveryButton(rig, room);
    EXPECT_FALSE(scrolls);
    EXPECT_LE(std::abs(frame.center().x() - room.center().x()), 1) << text(frame);
    EXPECT_LE(std::abs(frame.center().y() - room.center().y()), 1) << text(frame);
}

TEST(MachineParametersOnTheScreen, OnA1024By768ScreenTabReachesEveryControlInView) {
    QScreen* small = screenNamed("Small");
    ASSERT_NE(small, nullptr) << "run with QT_QPA_PLATFORM=offscreen:configfile="
                                 "tests/fixtures/offscreen-small-and-large.json";
    ParametersWindow rig(small);
    bool shown = false;
    onModal<machParam>([&](machParam* dialog) {
        shown = true;
        tabReachesEveryControlInView(dialog);
        dialog->reject();
    });
    rig.action("mnuOptMachParam")->trigger();
    EXPECT_TRUE(shown);
}
