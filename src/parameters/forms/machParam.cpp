/*
 * Builds the modal Machine Parameters dialog: twelve tabs of controls and a setup-file panel
 * inside a scroll area sized to the screen. Controls are found by object name, so every widget
 * that a rule or a reader touches is named when it is built. At opening and after each Load, the
 * stored settings become a ParameterPage, which applyPage pushes into the controls. page() reads
 * the controls back, checkControls validates the result, and Accept hands it to apply_. Cancel
 * restores the snapshot taken at opening. Every close goes through unload, so done() can tell a
 * chosen close from any other.
 */
#include "parameters/forms/machParam.h"

#include "links/SpindleDrive.h"

#include "parameters/ComPorts.h"
#include "parameters/ControlRules.h"
#include "parameters/forms/PasswordPage.h"
#include "parameters/JogKeyAssignment.h"
#include "parameters/ParameterServices.h"
#include "platform/forms/KeycapPictures.h"
#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/NumberEntry.h"
#include "settings/SetupFile.h"
#include "settings/VbValue.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using Card = ParameterPage::Card;
using Drive = ParameterPage::Drive;

// The current-file box is 2355 twips wide at design.
constexpr int kSelFileTwips = 2355;

// Runs a function when a box loses the focus.
class FocusOutFilter final : public QObject {
public:
    // The filter is parented to the object given, so it is deleted with that owner rather than
    // with the box it watches.
    FocusOutFilter(QObject* parent, std::function<void()> onFocusOut)
        : QObject(parent), onFocusOut_(std::move(onFocusOut)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            onFocusOut_();
        // The base class returns false, so the box still receives its FocusOut and loses the focus
        // normally.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onFocusOut_;
};

// The characters a box takes as the operator types; what the dialog fills in is never cut to it.
constexpr const char* kTypingRoom = "typingRoom";

// Keeps the typing limit in a dynamic property, so showWhole can widen maxLength for a longer
// stored value and later shrink it back to this room.
void limitTyping(QLineEdit* box, int room) {
    box->setProperty(kTypingRoom, room);
    box->setMaxLength(room);
}

// A value shown whole: a box whose typing limit is shorter than the value's text takes the
// text's length while it shows it, since a cut text would be read back as another number.
void showWhole(QLineEdit* box, const QString& text) {
    // Example: with a room of 4 and the text "12.345", maxLength becomes 6 and the whole text
    // shows; a later "7" sets it back to 4. A box never given a room has no property, so toInt
    // reports failure and its maxLength is left alone.
    bool limited = false;
    const int room = box->property(kTypingRoom).toInt(&limited);
    if (limited)
        box->setMaxLength(std::max<int>(room, int(text.size())));
    box->setText(text);
}

} // namespace

// The tabs and the setup-file panel. It asks for room for all of them, up to the room the
// screen leaves, and scrolls only on a screen smaller than the dialog.
class machParam::PagesArea final : public QScrollArea {
public:
    // widgetResizable lets the pages widget grow with the viewport, so on a large enough screen
    // the pages fill the area with no scroll bars.
    PagesArea() {
        setObjectName(QStringLiteral("scrPages"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
    }
    // The most the area may take; an invalid size for no limit.
    void setRoom(const QSize& room) {
        // updateGeometry makes the enclosing layout ask for the new size hint.
        room_ = room;
        updateGeometry();
    }
    // Asks for the pages' own hint plus the frame on both sides. With a room set, it adds a scroll
    // bar's thickness for each direction that will overflow, then clips the result to the room.
    // Example: pages need 900x700, the room is 1240x621 and a bar is 17. The width fits, the
    // height does not, so the width grows to 917. That still fits in 1240, so the hint is 917x621.
    QSize sizeHint() const override {
        const QWidget* pages = widget();
        if (!pages)
            return QScrollArea::sizeHint();
        const int f = 2 * frameWidth();
        QSize need = pages->sizeHint() + QSize(f, f);
        // With no room set (fitToScreen clears it to measure), the area asks for all the pages
        // need.
        if (!room_.isValid())
            return need;
        // A scroll bar that one direction needs takes room from the other.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const bool wide = need.width() > room_.width();
        if (wide)
            need.rheight() += bar;
        if (need.height() > room_.height()) {
            need.rwidth() += bar;
            // The vertical bar just added can push the width past the room, and then a horizontal
            // bar is needed as well.
            if (!wide && need.width() > room_.width())
                need.rheight() += bar;
        }
        return need.boundedTo(room_);
    }

private:
    QSize room_;
};

namespace {
// Shows a text in a list: the entry when there is one, else the text added as an entry, so
// that a stored value the lists do not offer is kept by Accept.
void showInList(QComboBox* list, const QString& text) {
    // An editable list takes the text directly into its edit field, and its entries stay as they
    // are.
    if (list->isEditable()) {
        list->setEditText(text);
        return;
    }
    int index = list->findText(text);
    // findText matches exactly and case-sensitively by default. A text that is missing is appended
    // and selected, so page() reads it back unchanged.
    if (index < 0) {
        list->addItem(text);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

QGroupBox* frame(const QString& caption, QLayout* layout) {
    // Grids keep their columns together on the left.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->setColumnStretch(grid->columnCount(), 1);
    // The group box takes ownership of the layout, and through it of every widget added to it.
    auto* f = new QGroupBox(caption);
    f->setLayout(layout);
    return f;
}

// The stretch below keeps the frame at its natural height at the top of the tab.
QWidget* pageOf(QWidget* content) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(content);
    v->addStretch();
    return page;
}

// Selects one option of a group, or clears the group when there is none to select.
void selectOption(QButtonGroup* group, QAbstractButton* option) {
    if (option) {
        option->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked. Exclusivity is lifted while
    // every button is cleared, then restored.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}
// The four jog keys of the "Jog Keys" page in the order of the assign buttons' numbers.
struct JogKeyControls {
    // Object names of the code box, assign button and keycap label, and the caption shown on the
    // button.
    const char* box;
    const char* button;
    const char* image;
    const char* caption;
    // These place the key in the grid: zAxis moves it from columns 1 to 3 to columns 4 to 6, and
    // plus moves it from row 1 to row 2.
    bool zAxis, plus;
};
// The index into this table is the key number that assignJogKey and showJogKeyCode receive. It
// casts to the JogKey of the same order: X minus, X plus, Z minus, Z plus.
constexpr JogKeyControls kJogKeys[4] = {{"txtJKXminus", "AssignXM", "imgXM", "X -", false, false},
                                        {"txtJKXplus", "AssignXP", "imgXP", "X +", false, true},
                                        {"txtJKZminus", "AssignZM", "imgZM", "Z -", true, false},
                                        {"txtJKZplus", "AssignZP", "imgZP", "Z +", true, true}};
// The position of "Jog Keys" among the tabs the constructor adds, counting from 0. tabRule
// compares the current tab's index with it.
constexpr int kJogKeysTab = 5;
// The serial spindle page's fields that wait for a drive to be chosen.
constexpr const char* kSpindleLineFields[] = {"LblSpindleCom",  "CmbCOMPort",
                                              "LblThrStr",      "txtThrStr",
                                              "lblacc",         "txtAcc",
                                              "lblrpm",         "lblsec",
                                              "txtGear",        "lblgear",
                                              "lblGearMsg",     "lblrpm2",
                                              "cmbSpindleBaud", "cmbSpindleSettings",
                                              "lblSpindleBaud", "lblSpindleCommSettings"};
} // namespace

// r_ and s_ feed the later initialisers, so they must be declared before apply_, snapshot_ and
// panel_. Pages are built without a parent and become children of the dialog only once the final
// layout is set on it. connectRules and openingSequence look controls up by name from the dialog,
// so they must run after that.
machParam::machParam(Records records, Services services, QWidget* parent)
    : QDialog(parent), r_(records), s_(std::move(services)),
      apply_({r_.settings, r_.part, r_.machine, r_.link, r_.spindle, &r_.run},
             {s_.links, s_.window, s_.prompts, s_.convertAll}),
      snapshot_({r_.settings, r_.tools, r_.part, r_.run, r_.interpreter, &r_.spindle}),
      panel_({r_.settings, r_.fileAccessed, s_.setupFile, s_.defaults, s_.paths, s_.prompts,
              s_.fileDialog, s_.errors, s_.window}) {
    setObjectName(QStringLiteral("machParam"));
    setWindowTitle(QStringLiteral("Machine Parameters"));
    // No context-help button: only the title and the close box. The close box goes through reject
    // and so cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    // Every tab in view at once, as on the strip of tabs the operator knows.
    tabs_->setUsesScrollButtons(false);
    tabs_->addTab(buildMachinePage(), QStringLiteral("Machine"));
    tabs_->addTab(buildControllerPage(), QStringLiteral("Controller"));
    tabs_->addTab(buildSpeedsPage(), QStringLiteral("Speeds"));
    tabs_->addTab(buildAxisPage(), QStringLiteral("Axis"));
    tabs_->addTab(buildLimitsPage(), QStringLiteral("Limits"));
    tabs_->addTab(buildJogKeysPage(), QStringLiteral("Jog Keys"));
    tabs_->addTab(buildBacklashPage(), QStringLiteral("Backlash"));
    tabs_->addTab(buildAdvancedPage(), QStringLiteral("Advanced"));
    tabs_->addTab(buildToolChangerPage(), QStringLiteral("Tool Changer"));
    tabs_->addTab(buildSerialSpindlePage(), QStringLiteral("Serial Spindle"));
    tabs_->addTab(buildOutputsPage(), QStringLiteral("Outputs"));
    tabs_->addTab(buildPasswordPage(), QStringLiteral("Password"));

    // Accept is the default button, so Enter in any box applies. Cancel, Save and the panel's
    // buttons are kept from taking over the default when they have the focus.
    auto* accept = new QPushButton(QStringLiteral("&Accept"));
    accept->setObjectName(QStringLiteral("cmdGlobalApply"));
    accept->setDefault(true);
    accept->setAutoDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("cmdGlobalCancel"));
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(QStringLiteral("&Save"));
    save->setObjectName(QStringLiteral("cmdGlobalSave"));
    save->setAutoDefault(false);
    connect(accept, &QPushButton::clicked, this, [this] { cmdGlobalApply_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdGlobalCancel_Click(); });
    connect(save, &QPushButton::clicked, this, [this] { cmdGlobalSave_Click(); });

    auto* pages = new QWidget;
    auto* top = new QHBoxLayout(pages);
    top->setContentsMargins(0, 0, 0, 0);
    // The tabs take any spare width; the setup-file panel keeps the fixed width set in its
    // builder.
    top->addWidget(tabs_, 1);
    top->addWidget(buildSetupFilePanel());
    pagesArea_ = new PagesArea;
    pagesArea_->setWidget(pages);
    // On a small screen the pages scroll. The area brings a control into view only when the
    // focus moves within it; the focus also comes from the buttons along the bottom (Tab from
    // Save, Shift+Tab from Accept) and by click or mnemonic, so every control of the pages that
    // takes it is scrolled into view.
    connect(qApp, &QApplication::focusChanged, whileWhole_.get(), [this](QWidget*, QWidget* now) {
        // When the focus lands on the tab strip, the view scrolls to the current tab. When it
        // lands on a control inside the pages, that control is scrolled into view. Focus on the
        // bottom buttons, or outside the dialog, leaves the scroll position as it is.
        if (now == tabs_->tabBar())
            showCurrentTab();
        else if (now && pagesArea_->widget()->isAncestorOf(now))
            pagesArea_->ensureWidgetVisible(now);
    });
    // The strip of tabs may be wider than the view: what the focus is on is its current tab,
    // which the arrow keys change.
    connect(tabs_, &QTabWidget::currentChanged, whileWhole_.get(), [this] {
        // Only a change made while the strip has the focus scrolls here. A tab chosen by a click
        // or by code leaves the view where it is.
        if (tabs_->tabBar()->hasFocus())
            showCurrentTab();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(accept);
    bottom->addWidget(cancel);
    bottom->addWidget(save);
    auto* all = new QVBoxLayout(this);
    all->addWidget(pagesArea_);
    all->addLayout(bottom);

    // Rules are connected before the opening fills the controls, so each option the opening
    // changes also runs its rule.
    connectRules();
    openingSequence();
    // SetFixedSize makes the dialog take exactly its layout's size hint. The pages area's hint,
    // which fitToScreen sets, therefore decides the dialog's size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fitToScreen();
}

// Maps the current tab's rectangle from the strip into the pages widget. The margins of half the
// tab plus 10 pixels bring the whole tab, and a little around it, into view.
void machParam::showCurrentTab() {
    QTabBar* strip = tabs_->tabBar();
    const QRect tab = strip->tabRect(strip->currentIndex());
    const QPoint centre = strip->mapTo(pagesArea_->widget(), tab.center());
    pagesArea_->ensureVisible(centre.x(), centre.y(), tab.width() / 2 + 10, tab.height() / 2 + 10);
}

// Uses the owner's screen when there is a parent, so the dialog opens on the main window's
// monitor. Example: an available area of 1280x720, a frame of 16x39 taken from a visible owner,
// and 24x60 of buttons and margins beside the pages leave a room of 1240x621. The dialog is then
// centred using its size plus that frame.
void machParam::fitToScreen() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window system frames the dialog as it frames its owner.
    QSize frame(0, 0);
    if (owner && owner->isVisible())
        frame = owner->frameGeometry().size() - owner->geometry().size();
    // Along the bottom the buttons always show; the pages take what the screen leaves.
    pagesArea_->setRoom(QSize());
    layout()->invalidate();
    const QSize besidePages = sizeHint() - pagesArea_->sizeHint();
    pagesArea_->setRoom(available.size() - frame - besidePages);
    layout()->invalidate();
    // activate applies the new hint at once, so size() on the next line is already the final size.
    layout()->activate();
    const QSize outer = size() + frame;
    move(available.x() + (available.width() - outer.width()) / 2,
         available.y() + (available.height() - outer.height()) / 2);
}

// Resetting whileWhole_ first ends the application-wide focusChanged connection, the tab-change
// scrolling and the jog boxes' focus filters, all of which use it as context or parent. None of
// them then runs while the child widgets are being destroyed.
machParam::~machParam() {
    whileWhole_.reset();
}

// ---- builders ------------------------------------------------------------------------------

QLineEdit* machParam::box(const char* name, const QString& text) {
    // Every box is at most 110 pixels wide; the output name boxes widen theirs to 200 after they
    // are built.
    auto* b = new QLineEdit(text);
    b->setObjectName(QLatin1String(name));
    b->setMaximumWidth(110);
    return b;
}

QLabel* machParam::label(const char* name, const QString& caption) {
    auto* l = new QLabel(caption);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A QButtonGroup is exclusive by default. Each pair or trio of options therefore switches only
// within its own group, independently of the others on the same page.
QRadioButton* machParam::option(const char* name, const QString& caption, QButtonGroup* group) {
    auto* o = new QRadioButton(caption);
    o->setObjectName(QLatin1String(name));
    group->addButton(o);
    return o;
}

QCheckBox* machParam::check(const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Only the two tool changer lists are built editable. showInList gives those an edit text and adds
// missing entries to all the others.
QComboBox* machParam::combo(const char* name, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->setMinimumWidth(80);
    return c;
}

// findChild searches all descendants by object name and returns nullptr when nothing matches. Each
// name used later must therefore exist within the dialog. setEnabledByName skips a missing name;
// most other callers use the result directly.
template <typename T> T* machParam::named(const char* name) const {
    return findChild<T*>(QLatin1String(name));
}

QLineEdit* machParam::namedBox(const char* name) const {
    return named<QLineEdit>(name);
}

// Each radio pair gets its own button group, kept in groups_ under a short key. applyPage's select
// finds the group by that key.
QWidget* machParam::buildMachinePage() {
    auto* units = new QButtonGroup(this);
    auto* origin = new QButtonGroup(this);
    auto* side = new QButtonGroup(this);
    groups_.insert(QStringLiteral("units"), units);
    groups_.insert(QStringLiteral("origin"), origin);
    groups_.insert(QStringLiteral("side"), side);

    auto* u = new QVBoxLayout;
    u->addWidget(option("optUnitsInch", QStringLiteral("Imperial (Inch)"), units));
    u->addWidget(option("optUnitsMetric", QStringLiteral("Metric (mm)"), units));
    auto* o = new QVBoxLayout;
    o->addWidget(option("optOriginLeft", QStringLiteral("Left"), origin));
    o->addWidget(option("optOriginRight", QStringLiteral("Right"), origin));
    auto* t = new QVBoxLayout;
    t->addWidget(option("optToolOriginTopSide", QStringLiteral("Top Side"), side));
    t->addWidget(option("optToolOriginBottomSide", QStringLiteral("Bottom Side"), side));

    auto* g = new QGridLayout;
    // Three frames sit side by side in row 0. The scale captions and boxes sit under the first two
    // frames.
    g->addWidget(frame(QStringLiteral(" Units "), u), 0, 0);
    g->addWidget(frame(QStringLiteral(" Origin  (0, 0) "), o), 0, 1);
    g->addWidget(frame(QStringLiteral(" Tool Image Location "), t), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Machining Scale")), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Feed Rate Scale")), 1, 1);
    g->addWidget(box("txtMachiningScale"), 2, 0);
    g->addWidget(box("txtMachFeedScale"), 2, 1);
    return pageOf(frame(QStringLiteral("Machine"), g));
}

// Strobel Plus starts checked, so the card group always has a choice. applyPage changes it only
// when the stored page names a card.
QWidget* machParam::buildControllerPage() {
    auto* card = new QButtonGroup(this);
    groups_.insert(QStringLiteral("card"), card);
    auto* g = new QGridLayout;
    auto* strob = option("optSTROB", QStringLiteral("Strobel Plus"), card);
    strob->setToolTip(QStringLiteral("Selects Strobel PLUS to control machine."));
    strob->setChecked(true);
    auto* brind = option("optBRIND", QStringLiteral("Brindle"), card);
    brind->setToolTip(QStringLiteral("Selects Brindle to control machine."));
    auto* rx = option("optRX720", QStringLiteral("RX720"), card);
    rx->setToolTip(QStringLiteral("Selects RX720 to control machine."));
    g->addWidget(strob, 0, 0);
    g->addWidget(brind, 1, 0);
    g->addWidget(rx, 2, 0);
    g->addWidget(label("lblControllerAddr", QStringLiteral("Base Address:")), 0, 1);
    auto* address = box("txtBaseAddress");
    address->setToolTip(QStringLiteral("Sets Base Address for selected controller card."));
    g->addWidget(address, 0, 2);
    g->addWidget(label("Label7", QStringLiteral("COM Port")), 1, 1);
    g->addWidget(combo("lstCOMPort"), 1, 2);
    g->addWidget(label("Label8", QStringLiteral("BAUD Rate")), 2, 1);
    g->addWidget(combo("lstBAUDRate"), 2, 2);
    // The two check boxes span all three columns under the card choices.
    g->addWidget(check("chkTrack", QStringLiteral("Track External Control Panel")), 3, 0, 1, 3);
    g->addWidget(check("chkUseContinuousContouring", QStringLiteral("Use Continuous Contouring ?")),
                 4, 0, 1, 3);
    return pageOf(frame(QStringLiteral("Select a Controller"), g));
}

QWidget* machParam::buildSpeedsPage() {
    auto* cut = new QButtonGroup(this);
    groups_.insert(QStringLiteral("cut"), cut);
    auto* g = new QGridLayout;
    const std::pair<const char*, const char*> rows[] = {
        {"txtMU", "Max Unramped            (Steps/sec):"},
        {"txtRM", "Ramped Moves            (Steps/sec):"},
        {"txtRS", "Ramp Speed     (Steps/sec/sec):"},
        {"txtFastJS", "Fast Jog Speed            (Steps/sec):"},
        {"txtSlowJS", "Slow Jog Speed            (Steps/sec):"},
        {"txtSpindleEncRes", "Spindle Encoder Resolution:"},
    };
    int row = 0;
    for (auto [name, caption] : rows) {
        // Only the fast and slow jog rows get label names, because tabRule greys those two
        // captions with their boxes. The other captions get an empty name.
        const char* labelName = qstrcmp(name, "txtFastJS") == 0   ? "Label16"
                                : qstrcmp(name, "txtSlowJS") == 0 ? "Label17"
                                                                  : "";
        g->addWidget(label(labelName, QString::fromLatin1(caption)), row, 0);
        g->addWidget(box(name), row, 1);
        ++row;
    }
    // row has counted past the six numeric rows, so the two cut-speed options take rows 6 and 7
    // and span both columns.
    g->addWidget(option("optXcutspd", QStringLiteral("External Cut Speed Control"), cut), row++, 0,
                 1, 2);
    g->addWidget(option("optUcutspd", QStringLiteral("User Programmed Cut Speed"), cut), row, 0, 1,
                 2);
    return pageOf(frame(QStringLiteral("Machine Control Speeds"), g));
}

QWidget* machParam::buildAxisPage() {
    auto* xPol = new QButtonGroup(this);
    auto* zPol = new QButtonGroup(this);
    groups_.insert(QStringLiteral("xpol"), xPol);
    groups_.insert(QStringLiteral("zpol"), zPol);
    auto* g = new QGridLayout;
    // Row 0 heads the X and Z columns. Each later row has its caption in column 0 and the X and Z
    // controls in columns 1 and 2.
    g->addWidget(new QLabel(QStringLiteral("X-Axis")), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Z-Axis")), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Lead Screw Pitch (Turns/Inch):")), 1, 0);
    g->addWidget(box("txtXLSP"), 1, 1);
    g->addWidget(box("txtZLSP"), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("          Logical Steps per Revolution:")), 2, 0);
    g->addWidget(box("txtXLSPR"), 2, 1);
    g->addWidget(box("txtZLSPR"), 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Axis Polarity:")), 3, 0);
    auto* x = new QVBoxLayout;
    x->addWidget(option("optXAPnorm", QStringLiteral("Normal"), xPol));
    x->addWidget(option("optXAPrev", QStringLiteral("Reverse"), xPol));
    auto* z = new QVBoxLayout;
    z->addWidget(option("optZAPnorm", QStringLiteral("Normal"), zPol));
    z->addWidget(option("optZAPrev", QStringLiteral("Reverse"), zPol));
    g->addLayout(x, 3, 1);
    g->addLayout(z, 3, 2);
    return pageOf(frame(QStringLiteral("Axis Control Parameters"), g));
}

QWidget* machParam::buildLimitsPage() {
    auto* xLimit = new QButtonGroup(this);
    auto* zLimit = new QButtonGroup(this);
    groups_.insert(QStringLiteral("xlimit"), xLimit);
    groups_.insert(QStringLiteral("zlimit"), zLimit);
    // Builds one axis's three direction options next to its caption and distance box. The option
    // names given are the ones connectRules and applyPage's limit helper look up.
    const auto axis = [this](QButtonGroup* group, const char* plus, const char* minus,
                             const char* none, const char* lbl, const QString& caption,
                             const char* txt) {
        auto* g = new QGridLayout;
        g->addWidget(option(plus, QStringLiteral("<+>"), group), 0, 0);
        g->addWidget(option(minus, QStringLiteral("<->"), group), 1, 0);
        g->addWidget(option(none, QStringLiteral("<none>"), group), 2, 0);
        g->addWidget(label(lbl, caption), 0, 1);
        g->addWidget(box(txt), 1, 1);
        return g;
    };
    auto* h = new QHBoxLayout;
    h->addWidget(
        frame(QStringLiteral("X-axis"), axis(xLimit, "optXplus", "optXminus", "optXnone",
                                             "lblXlimit", QStringLiteral("X-Limit"), "txtXlimit")));
    h->addWidget(
        frame(QStringLiteral("Z-axis"), axis(zLimit, "optZplus", "optZminus", "optZnone",
                                             "lblZlimit", QStringLiteral("Z-Limit"), "txtZlimit")));
    return pageOf(frame(QStringLiteral("Axis Limit Sensors"), h));
}

QWidget* machParam::buildJogKeysPage() {
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("X-axis")), 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Z-axis")), 0, 4, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Jog Key Code (-)")), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Jog Key Code (+)")), 2, 0);
    // The loop index is also the key number that the assign button hands to assignJogKey.
    for (int key = 0; key < 4; ++key) {
        const JogKeyControls& k = kJogKeys[key];
        const int row = k.plus ? 2 : 1;
        const int column = k.zAxis ? 4 : 1;
        QLineEdit* code = box(k.box);
        // A typed code shows its keycap as an assigned one does.
        connect(code, &QLineEdit::textChanged, this, [this] { LoadJKpics(); });
        g->addWidget(code, row, column);
        auto* assign = new QPushButton(QString::fromLatin1(k.caption));
        assign->setObjectName(QLatin1String(k.button));
        assign->setAutoDefault(false);
        // Without an assign action the button stays in place but disabled, and the codes can only
        // be typed.
        if (s_.actions.assignJogKey) {
            connect(assign, &QPushButton::clicked, this,
                    [this, key] { s_.actions.assignJogKey(*this, key); });
        } else {
            assign->setEnabled(false);
        }
        g->addWidget(assign, row, column + 1);
        // The keycap label keeps at least 40x40, so the row holds its height before LoadJKpics
        // sets a picture.
        auto* keycap = label(k.image, QString());
        keycap->setMinimumSize(40, 40);
        g->addWidget(keycap, row, column + 2);
    }
    const char* captions[4] = {"Jog Res High (Inches)", "Jog Res Med-High", "Jog Res Med-Low",
                               "Jog Res Low"};
    const char* labels[4] = {"lbljogres1", "lbljogres2", "lbljogres3", "lbljogres4"};
    const char* boxes[4] = {"txtjogres1", "txtjogres2", "txtjogres3", "txtjogres4"};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(label(labels[i], QString::fromLatin1(captions[i])), 3 + i, 0);
        QLineEdit* res = box(boxes[i]);
        // Each resolution box is reformatted by roundJogBox when it loses the focus. The filter
        // belongs to whileWhole_, which the destructor releases before the boxes.
        res->installEventFilter(
            new FocusOutFilter(whileWhole_.get(), [this, res] { roundJogBox(res); }));
        g->addWidget(res, 3 + i, 1);
    }
    auto* picture = label("Image1", QString());
    // Image1 and the tap-steps controls take the Z columns beside the resolution rows.
    // controllerRule shows one set or the other: the resolution rows for an RX720, the picture and
    // tap steps for the other cards.
    g->addWidget(picture, 3, 4, 2, 3);
    g->addWidget(label("Label29", QStringLiteral("Jog Tap Steps")), 5, 4);
    g->addWidget(box("txtJogTapSteps"), 5, 5);
    return pageOf(frame(QStringLiteral("Jog Key Assignments:"), g));
}

QWidget* machParam::buildBacklashPage() {
    auto* xBack = new QButtonGroup(this);
    auto* zBack = new QButtonGroup(this);
    groups_.insert(QStringLiteral("xback"), xBack);
    groups_.insert(QStringLiteral("zback"), zBack);
    const auto axis = [this](QButtonGroup* group, const char* txt, const char* plus,
                             const char* neg) {
        auto* v = new QVBoxLayout;
        v->addWidget(box(txt));
        v->addWidget(option(plus, QStringLiteral("Positive"), group));
        v->addWidget(option(neg, QStringLiteral("Negative"), group));
        return v;
    };
    auto* fx = frame(QStringLiteral("X-Backlash (In)"),
                     axis(xBack, "txtXbacklash", "optXbackPlus", "optXbackNeg"));
    // The frames are named so that tabRule can retitle them in the current units each time the
    // Backlash tab is shown.
    fx->setObjectName(QStringLiteral("fraXBacklash"));
    auto* fz = frame(QStringLiteral("Z-Backlash (In)"),
                     axis(zBack, "txtZbacklash", "optZbackPlus", "optZbackNeg"));
    fz->setObjectName(QStringLiteral("fraZBacklash"));
    auto* backlash = new QHBoxLayout;
    backlash->addWidget(fx);
    backlash->addWidget(fz);

    auto* loop = new QGridLayout;
    // The two encoder checks drive closedLoopRule, which switches the tolerance, address and
    // auto-correct controls below them.
    loop->addWidget(check("chkXencActive", QStringLiteral("X Encoder Active")), 0, 0);
    loop->addWidget(check("chkZencActive", QStringLiteral("Z Encoder Active")), 1, 0);
    loop->addWidget(check("chkEncAutoFix", QStringLiteral("Encoder Auto-Correct")), 2, 0);
    loop->addWidget(label("lblEncTol", QStringLiteral("Encoder Tolerance (in steps)")), 0, 1);
    loop->addWidget(box("txtEncoderTol"), 0, 2);
    loop->addWidget(label("lblEncAddr", QStringLiteral("Encoder Base Address")), 1, 1);
    loop->addWidget(box("txtEncoderAddr"), 1, 2);

    auto* v = new QVBoxLayout;
    v->addWidget(frame(QStringLiteral("Backlash Compensation"), backlash));
    v->addWidget(frame(QStringLiteral("Closed-Loop"), loop));
    auto* page = new QWidget;
    page->setLayout(v);
    return page;
}

QWidget* machParam::buildAdvancedPage() {
    auto* axis4 = new QButtonGroup(this);
    groups_.insert(QStringLiteral("axis4"), axis4);
    auto* a4 = new QGridLayout;
    // Choosing None greys the two spindle-control boxes and choosing Spindle enables them, through
    // the rules in connectRules. page() reads the choices back as 0 and 2.
    a4->addWidget(option("optAxis4none", QStringLiteral("None"), axis4), 0, 0);
    a4->addWidget(option("optAxis4spindle", QStringLiteral("Spindle"), axis4), 1, 0);
    a4->addWidget(new QLabel(QStringLiteral("Spindle Speed Control Reset (steps)")), 0, 1);
    a4->addWidget(box("txtHomeSpeedpotSteps"), 0, 2);
    a4->addWidget(new QLabel(QStringLiteral("Steps per RPM")), 1, 1);
    a4->addWidget(box("txtStepsPerDegRPM"), 1, 2);

    auto* g = new QGridLayout;
    g->addWidget(frame(QStringLiteral(" Axis 4 Type "), a4), 0, 0, 1, 3);
    g->addWidget(check("chkToolChangePause", QStringLiteral("Tool Change Pause")), 1, 0);
    g->addWidget(check("chkSpindleSpeedPause", QStringLiteral("Spindle Speed Pause")), 2, 0);
    g->addWidget(check("chkFeedHoldMode", QStringLiteral("Feed Hold Mode")), 3, 0);
    g->addWidget(check("chkSpindlePulseMode", QStringLiteral("Spindle Pulse Mode")), 4, 0);
    g->addWidget(check("chkUseChords", QStringLiteral("Approx Curves with Chords ?")), 1, 1);
    g->addWidget(label("lblChordsPerCircle", QStringLiteral("# Chords per Circle ")), 2, 1);
    g->addWidget(box("txtChordsPerCircle"), 2, 2);
    g->addWidget(check("chkPromptReturnToStart", QStringLiteral("Prompt for Return to Start ?")), 3,
                 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("MultiPlex Resolution")), 5, 0);
    g->addWidget(box("txtMultiplexRes"), 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Extra Delay During Mach Moves (secs)")), 6, 0);
    g->addWidget(box("txtExtraCommDelay"), 6, 1);
    return pageOf(frame(QStringLiteral("Advanced"), g));
}

QWidget* machParam::buildToolChangerPage() {
    auto* axis3 = new QButtonGroup(this);
    groups_.insert(QStringLiteral("axis3"), axis3);
    auto* type = new QVBoxLayout;
    type->addWidget(option("optAxis3none", QStringLiteral("None"), axis3));
    type->addWidget(option("optAxis3turret", QStringLiteral("Axis 3 Stepper"), axis3));
    type->addWidget(option("optElectricPulseTurret", QStringLiteral("AC Motor"), axis3));
    // The unidirectional check sits in the type frame but belongs to no button group.
    type->addWidget(check("chkUnidirectionalTurret", QStringLiteral("Unidirectional ?")));

    auto* g = new QGridLayout;
    g->addWidget(frame(QStringLiteral(" Type of Tool Changer"), type), 0, 0, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("# of Tools Per Turret")), 0, 1);
    // These boxes start with built-in texts. applyPage replaces each with the stored value
    // whenever a page is loaded.
    g->addWidget(box("txtToolsPerTurret", QStringLiteral("6")), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Steps per Tool Station")), 1, 1);
    g->addWidget(box("txtStepsPerToolStation", QStringLiteral("5840")), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Reverse Lock Steps")), 2, 1);
    g->addWidget(box("txtStepsRevLock", QStringLiteral("2400")), 2, 2);
    g->addWidget(check("chkToolChangeLock", QStringLiteral("Lock Tool Changer - Output")), 4, 0);
    // Both tool changer lists start disabled, whatever their check boxes show.
    auto* lockOutput = combo("cmbToolChangeLockOutput", true);
    lockOutput->setEnabled(false);
    g->addWidget(lockOutput, 4, 1);
    g->addWidget(check("chkInPositionInput", QStringLiteral("In-Position Status - Input")), 5, 0);
    auto* inPos = combo("cmbToolChangeInPosInput", true);
    inPos->setEnabled(false);
    g->addWidget(inPos, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Extra Delay after In-Position")), 6, 0);
    auto* delay = box("txtInPositionDelay");
    // Typing is limited to four characters in the delay box and five in the unramped speed box.
    // showWhole still shows a longer stored value in full.
    limitTyping(delay, 4);
    g->addWidget(delay, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("Speed  (Unramped / Ramped / Accel)")), 7, 0);
    auto* speeds = new QHBoxLayout;
    auto* unramped = box("txtTurretUnramped", QStringLiteral("400"));
    limitTyping(unramped, 5);
    speeds->addWidget(unramped);
    speeds->addWidget(box("txtTurretSpeed", QStringLiteral("10000")));
    speeds->addWidget(box("txtTurretAccel", QStringLiteral("10000")));
    g->addLayout(speeds, 7, 1, 1, 2);
    return pageOf(frame(QStringLiteral(" Tool Changer "), g));
}

QWidget* machParam::buildSerialSpindlePage() {
    auto* drive = new QButtonGroup(this);
    groups_.insert(QStringLiteral("drive"), drive);
    auto* g = new QGridLayout;
    auto* none = option("optNoSerialSpindle", QStringLiteral("None"), drive);
    // None starts checked, so spindleChoice has an answer before any page is applied.
    none->setChecked(true);
    g->addWidget(none, 0, 0);
    g->addWidget(option("optSV150", QStringLiteral("Sorvex150"), drive), 1, 0);
    g->addWidget(option("opt7300CV", QStringLiteral("Teco 7300 CV"), drive), 2, 0);
    g->addWidget(label("LblSpindleCom", QStringLiteral("Com Port:")), 0, 1);
    g->addWidget(combo("CmbCOMPort"), 0, 2);
    g->addWidget(label("lblSpindleBaud", QStringLiteral("Baud Rate:")), 1, 1);
    g->addWidget(combo("cmbSpindleBaud"), 1, 2);
    g->addWidget(label("lblSpindleCommSettings", QStringLiteral("Com Settings:")), 2, 1);
    g->addWidget(combo("cmbSpindleSettings"), 2, 2);
    g->addWidget(label("LblThrStr", QStringLiteral("Threading Start Speed")), 3, 0);
    g->addWidget(box("txtThrStr"), 3, 1);
    g->addWidget(label("lblrpm", QStringLiteral("RPM")), 3, 2);
    g->addWidget(label("lblacc", QStringLiteral("Accel/Decel Time")), 4, 0);
    g->addWidget(box("txtAcc"), 4, 1);
    g->addWidget(label("lblsec", QStringLiteral("Sec")), 4, 2);
    g->addWidget(label("lblgear", QStringLiteral("Gear Selection")), 5, 0);
    g->addWidget(box("txtGear"), 5, 1);
    g->addWidget(label("lblrpm2", QStringLiteral("RPM")), 5, 2);
    g->addWidget(label("lblGearMsg", QStringLiteral("(Spindle RPM at Line Hz)")), 6, 1, 1, 2);
    auto* instruction =
        new QLabel(QStringLiteral("If you are unable to communicate with the VFD, select Com Port "
                                  "from the dropdown list and click <Get Settings>."));
    instruction->setWordWrap(true);
    g->addWidget(instruction, 7, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Recommended Settings\n9600\nN,8,1")), 0, 3, 3, 1);
    auto* get = new QPushButton(QStringLiteral("Get Settings"));
    get->setObjectName(QStringLiteral("cmdGetSpindleCommSettings"));
    auto* write = new QPushButton(QStringLiteral("Write Default VFD Settings"));
    write->setObjectName(QStringLiteral("cmdWriteVFDSettings"));
    for (QPushButton* b : {get, write})
        b->setAutoDefault(false);
    // A button with no action is left unconnected. The enables below, and driveRule later, also
    // keep it disabled.
    if (s_.actions.getSpindleSettings)
        connect(get, &QPushButton::clicked, this, [this] { s_.actions.getSpindleSettings(*this); });
    if (s_.actions.writeVfdDefaults)
        connect(write, &QPushButton::clicked, this, [this] { s_.actions.writeVfdDefaults(*this); });
    g->addWidget(get, 8, 0);
    g->addWidget(write, 8, 1, 1, 2);
    // The wait label stays hidden until showSpindleBusy shows it during detection.
    auto* wait = label("lblWait", QStringLiteral("Please Wait !"));
    QFont bold = wait->font();
    bold.setBold(true);
    wait->setFont(bold);
    wait->hide();
    g->addWidget(wait, 8, 3);
    // The page is not yet a child of the dialog, so its fields are found through the page; named()
    // would not reach them.
    QWidget* page = pageOf(frame(QStringLiteral("Serial Spindle Control"), g));
    // As designed, before any choice runs the drive rule: the fields wait for a drive while
    // "Get Settings" is live (a search with "None" on finds nothing and says so).
    for (const char* name : kSpindleLineFields)
        page->findChild<QWidget*>(QLatin1String(name))->setEnabled(false);
    get->setEnabled(bool(s_.actions.getSpindleSettings));
    write->setEnabled(false);
    return page;
}

QWidget* machParam::buildOutputsPage() {
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Name:")), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Delay After On:")), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Delay After Off:")), 0, 3);
    // Eight numbered rows. Each object name ends in the row number, as applyPage and page()
    // rebuild it.
    for (int n = 1; n <= 8; ++n) {
        g->addWidget(new QLabel(QString::number(n)), n, 0);
        const QByteArray name = "txtOutputName" + QByteArray::number(n);
        const QByteArray on = "txtDelayOn" + QByteArray::number(n);
        const QByteArray off = "txtDelayOff" + QByteArray::number(n);
        QLineEdit* nameBox = box(name.constData());
        // Name boxes are widened past the 110-pixel cap that box() sets.
        nameBox->setMaximumWidth(200);
        g->addWidget(nameBox, n, 1);
        g->addWidget(box(on.constData()), n, 2);
        g->addWidget(box(off.constData()), n, 3);
    }
    return pageOf(frame(QStringLiteral("Outputs"), g));
}

// passwordPage_ is kept so that showPasswordPage can find the tab that holds it.
QWidget* machParam::buildPasswordPage() {
    auto* content = new PasswordPage(s_.password, s_.prompts);
    content->setMinimumSize(440, 220);
    passwordPage_ = content;
    return pageOf(content);
}

// isAncestorOf looks through the pageOf wrapper. The tab that contains the password page becomes
// current.
void machParam::showPasswordPage() {
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->widget(i)->isAncestorOf(passwordPage_))
            tabs_->setCurrentIndex(i);
    }
}

QWidget* machParam::buildSetupFilePanel() {
    flbSelMSU = new QListWidget;
    flbSelMSU->setObjectName(QStringLiteral("flbSelMSU"));
    auto* load = new QPushButton(QStringLiteral("Load"));
    load->setObjectName(QStringLiteral("cmdLoad"));
    auto* loadDefaults = new QPushButton(QStringLiteral("Load Defaults"));
    loadDefaults->setObjectName(QStringLiteral("cmdLoadDefaults"));
    loadDefaults->setToolTip(QStringLiteral("Loads setup file containing program defaults."));
    auto* files = new QVBoxLayout;
    files->addWidget(flbSelMSU);
    files->addWidget(load);
    files->addWidget(loadDefaults);

    txtSelFile = new QLineEdit;
    txtSelFile->setObjectName(QStringLiteral("txtSelFile"));
    txtSelFile->setReadOnly(true);
    txtSelFile->setAlignment(Qt::AlignCenter);
    // There are 15 twips to a pixel at 96 dpi, so the box is 2355 / 15 = 157 pixels wide and the
    // panel 40 pixels wider.
    txtSelFile->setFixedWidth(kSelFileTwips / 15);
    QFont font = txtSelFile->font();
    font.setPointSizeF(9.75);
    txtSelFile->setFont(font);
    auto* saveAs = new QPushButton(QStringLiteral("Save As"));
    saveAs->setObjectName(QStringLiteral("cmdSaveAs"));
    auto* setDefaults = new QPushButton(QStringLiteral("Set As Default"));
    setDefaults->setObjectName(QStringLiteral("cmdSetDefaults"));
    setDefaults->setToolTip(QStringLiteral("Sets current setup file to program defaults."));
    auto* current = new QVBoxLayout;
    current->addWidget(txtSelFile);
    current->addWidget(saveAs);
    current->addWidget(setDefaults);
    // None of the panel's buttons takes over the default, so Enter keeps going to Accept.
    for (QPushButton* b : {load, loadDefaults, saveAs, setDefaults})
        b->setAutoDefault(false);

    connect(load, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    // A double-click on a file loads it, as the Load button does.
    connect(flbSelMSU, &QListWidget::itemDoubleClicked, this, [this] { cmdLoad_Click(); });
    connect(loadDefaults, &QPushButton::clicked, this, [this] { cmdLoadDefaults_Click(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });
    connect(setDefaults, &QPushButton::clicked, this, [this] { cmdSetDefaults_Click(); });
    // Each new name refits the font to the box's fixed width. The point size is worked out from
    // the design width, the text's length and the current size.
    connect(txtSelFile, &QLineEdit::textChanged, this, [this](const QString& text) {
        QFont f = txtSelFile->font();
        f.setPointSizeF(
            SetupFilePanel::fittedFontPoints(kSelFileTwips, int(text.size()), f.pointSizeF()));
        txtSelFile->setFont(f);
    });

    auto* panel = new QWidget;
    panel->setFixedWidth(kSelFileTwips / 15 + 40);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(frame(QStringLiteral("Setup Files:"), files));
    v->addWidget(frame(QStringLiteral("Current Setup File:"), current));
    v->addStretch();
    return panel;
}

// ---- rules ---------------------------------------------------------------------------------

void machParam::setEnabledByName(std::initializer_list<const char*> names, bool on) {
    // A name that matches no control is skipped.
    for (const char* name : names) {
        if (QWidget* w = named<QWidget>(name))
            w->setEnabled(on);
    }
}

// With an RX720 the port, baud rate and continuous contouring are enabled and the base address is
// greyed; with the other cards it is the reverse.
void machParam::setControllerEnables(bool rx720) {
    setEnabledByName({"txtBaseAddress", "lblControllerAddr"}, !rx720);
    setEnabledByName(
        {"lstCOMPort", "lstBAUDRate", "Label7", "Label8", "chkUseContinuousContouring"}, rx720);
}

// Besides the enables, this swaps the Jog Keys page's extra controls: the four resolution rows
// show for an RX720, the picture and tap steps for the other cards.
void machParam::controllerRule(bool rx720) {
    setControllerEnables(rx720);
    if (!rx720)
        setEnabledByName({"optSTROB", "optBRIND"}, true);
    // These lookups use named() without a check, so every listed control must exist.
    for (const char* name : {"lbljogres1", "lbljogres2", "lbljogres3", "lbljogres4", "txtjogres1",
                             "txtjogres2", "txtjogres3", "txtjogres4"})
        named<QWidget>(name)->setVisible(rx720);
    for (const char* name : {"Image1", "Label29", "txtJogTapSteps"})
        named<QWidget>(name)->setVisible(!rx720);
}

void machParam::setClosedLoopEnabled(bool on) {
    setEnabledByName(
        {"txtEncoderTol", "txtEncoderAddr", "chkEncAutoFix", "lblEncTol", "lblEncAddr"}, on);
}

// Turning either encoder on enables the closed-loop fields. Turning one off greys them only when
// the other is off too. Example: X off while Z is on leaves them enabled.
void machParam::closedLoopRule(bool changedIsChecked, bool otherChecked) {
    if (changedIsChecked)
        setClosedLoopEnabled(true);
    else if (!otherChecked)
        setClosedLoopEnabled(false);
}

// The enables for the chosen drive come from enablesFor. Each button is also held off while its
// action is missing.
void machParam::driveRule() {
    const SerialSpindleEnables on =
        SpindleDriveDetection::enablesFor(spindleChoice(), r_.settings, r_.spindle);
    for (const char* name : kSpindleLineFields)
        named<QWidget>(name)->setEnabled(on.lineFields);
    named<QWidget>("cmdGetSpindleCommSettings")
        ->setEnabled(on.getSettings && bool(s_.actions.getSpindleSettings));
    named<QWidget>("cmdWriteVFDSettings")
        ->setEnabled(on.writeDefaults && bool(s_.actions.writeVfdDefaults));
}

// Sorvex is checked first, then Teco; with neither checked the answer is None.
SerialSpindleChoice machParam::spindleChoice() const {
    if (named<QRadioButton>("optSV150")->isChecked())
        return SerialSpindleChoice::Sorvex;
    if (named<QRadioButton>("opt7300CV")->isChecked())
        return SerialSpindleChoice::Teco;
    return SerialSpindleChoice::None;
}

QString machParam::spindlePortText() const {
    // Reads the spindle's port list, not the controller's lstCOMPort.
    return named<QComboBox>("CmbCOMPort")->currentText();
}

// Greys the whole dialog and shows the wait cursor while detection runs. Override cursors stack,
// so each busy call must be matched by a not-busy one.
void machParam::showSpindleBusy(bool busy) {
    named<QWidget>("lblWait")->setVisible(busy);
    setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Only a Kept outcome shows its baud and line settings. Any outcome can enable Write Default VFD
// Settings, but only when that action exists.
void machParam::showDetectedSpindleSettings(const SpindleDriveDetection::Outcome& outcome) {
    if (outcome.kind == SpindleDriveDetection::Outcome::Kind::Kept) {
        showInList(named<QComboBox>("cmbSpindleBaud"), outcome.baud);
        showInList(named<QComboBox>("cmbSpindleSettings"), outcome.settings);
    }
    if (outcome.writeDefaultsEnabled && s_.actions.writeVfdDefaults)
        named<QWidget>("cmdWriteVFDSettings")->setEnabled(true);
}

// Key numbers outside the four table entries are ignored, as they are in the page action that
// calls this.
void machParam::showJogKeyCode(int key, int16_t code) {
    if (key < 0 || key > 3)
        return;
    namedBox(kJogKeys[key].box)->setText(QString::number(code));
    LoadJKpics();
}

// Redraws all four keycaps from whatever the boxes hold, whether typed or assigned.
void machParam::LoadJKpics() {
    for (const JogKeyControls& k : kJogKeys) {
        const QPixmap picture = keycapPicture(keycapPictureFor(namedBox(k.box)->text()));
        named<QLabel>(k.image)->setPixmap(picture);
    }
}

// The first resolution caption names the unit; the other three captions carry no unit.
void machParam::unitsRule(bool metric) {
    named<QLabel>("lbljogres1")
        ->setText(metric ? QStringLiteral("Jog Res High (MM)")
                         : QStringLiteral("Jog Res High (Inches)"));
    // LoadSetupParams sets loading_ around applyPage, so freshly loaded lengths are left as
    // loaded. Only the operator's own switch converts them.
    if (loading_)
        return;
    // The boxes keep the lengths they show when the operator switches units.
    for (const char* name : {"txtjogres1", "txtjogres2", "txtjogres3", "txtjogres4"}) {
        QLineEdit* b = namedBox(name);
        b->setText(ParameterText::convertJogResolutionBox(r_.settings, b->text(), metric));
    }
    for (const char* name : {"txtXlimit", "txtZlimit", "txtXbacklash", "txtZbacklash"}) {
        QLineEdit* b = namedBox(name);
        b->setText(ParameterText::convertLengthBox(b->text(), metric));
    }
}

// The indexes follow the constructor's tab order: 5 is Jog Keys, 6 Backlash and 2 Speeds. Showing
// Backlash retitles its frames in the current units. Showing Speeds greys the fast and slow jog
// speeds for an RX720.
void machParam::tabRule(int index) {
    if (index == kJogKeysTab) {
        LoadJKpics();
    } else if (index == 6) {
        const bool metric = named<QRadioButton>("optUnitsMetric")->isChecked();
        named<QGroupBox>("fraXBacklash")
            ->setTitle(metric ? QStringLiteral("X-Backlash (MM)")
                              : QStringLiteral("X-Backlash (In)"));
        named<QGroupBox>("fraZBacklash")
            ->setTitle(metric ? QStringLiteral("Z-Backlash (MM)")
                              : QStringLiteral("Z-Backlash (In)"));
    } else if (index == 2) {
        setEnabledByName({"txtFastJS", "txtSlowJS", "Label16", "Label17"},
                         !named<QRadioButton>("optRX720")->isChecked());
    }
}

// Only inch units are reformatted here; metric entries keep what was typed.
void machParam::roundJogBox(QLineEdit* box) {
    // A box that holds no number keeps its text, for Accept to name.
    if (!named<QRadioButton>("optUnitsInch")->isChecked() || !numericEntry(box->text()))
        return;
    // vbVal parses the text, and the box is rewritten as jogResolutionText formats that value.
    box->setText(ParameterText::jogResolutionText(r_.settings, vbVal(box->text()), false));
}

// Runs once, after the layout has made every control a child of the dialog.
void machParam::connectRules() {
    // toggled fires for the option going off as well as the one going on. The wrapper runs the
    // rule only for the one going on, so each choice runs its rule once.
    const auto onSelected = [this](const char* name, std::function<void()> rule) {
        connect(named<QRadioButton>(name), &QRadioButton::toggled, this,
                [rule = std::move(rule)](bool on) {
                    if (on)
                        rule();
                });
    };
    // All three cards run the controller rule; only RX720 passes true.
    onSelected("optRX720", [this] { controllerRule(true); });
    onSelected("optSTROB", [this] { controllerRule(false); });
    onSelected("optBRIND", [this] { controllerRule(false); });
    // A port of USB greys the baud list and its caption; any other port enables them.
    connect(named<QComboBox>("lstCOMPort"), &QComboBox::currentTextChanged, this,
            [this](const QString& text) {
                setEnabledByName({"lstBAUDRate", "Label8"}, text != QLatin1String("USB"));
            });
    onSelected("optUnitsInch", [this] { unitsRule(false); });
    onSelected("optUnitsMetric", [this] { unitsRule(true); });
    onSelected("optXplus", [this] { setEnabledByName({"lblXlimit", "txtXlimit"}, true); });
    onSelected("optXminus", [this] { setEnabledByName({"lblXlimit", "txtXlimit"}, true); });
    onSelected("optXnone", [this] { setEnabledByName({"lblXlimit", "txtXlimit"}, false); });
    onSelected("optZplus", [this] { setEnabledByName({"lblZlimit", "txtZlimit"}, true); });
    onSelected("optZminus", [this] { setEnabledByName({"lblZlimit", "txtZlimit"}, true); });
    onSelected("optZnone", [this] { setEnabledByName({"lblZlimit", "txtZlimit"}, false); });
    onSelected("optAxis4none", [this] {
        setEnabledByName({"txtHomeSpeedpotSteps", "txtStepsPerDegRPM"}, false);
    });
    onSelected("optAxis4spindle", [this] {
        setEnabledByName({"txtHomeSpeedpotSteps", "txtStepsPerDegRPM"}, true);
    });
    // The chords count and its caption are live only while chords are used.
    connect(named<QCheckBox>("chkUseChords"), &QCheckBox::toggled, this, [this](bool on) {
        setEnabledByName({"lblChordsPerCircle", "txtChordsPerCircle"}, on);
    });
    QCheckBox* xEnc = named<QCheckBox>("chkXencActive");
    QCheckBox* zEnc = named<QCheckBox>("chkZencActive");
    connect(xEnc, &QCheckBox::toggled, this,
            [this, zEnc](bool on) { closedLoopRule(on, zEnc->isChecked()); });
    connect(zEnc, &QCheckBox::toggled, this,
            [this, xEnc](bool on) { closedLoopRule(on, xEnc->isChecked()); });
    // Each changer option passes its type number to toolChangerEffects. Each effect it returns may
    // set a control's enable state, a button's check state and a button's caption; each part is
    // applied only when given.
    const std::pair<const char*, int16_t> changers[] = {
        {"optAxis3none", 0}, {"optAxis3turret", 1}, {"optElectricPulseTurret", 2}};
    for (auto [name, type] : changers) {
        onSelected(name, [this, type = type] {
            for (const ControlEffect& e : toolChangerEffects(type)) {
                QWidget* w = named<QWidget>(e.name);
                if (e.enabled)
                    w->setEnabled(*e.enabled);
                // Check states and captions apply only to buttons; enable states apply to any
                // control.
                if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                    if (e.checked)
                        b->setChecked(*e.checked);
                    if (!e.caption.isEmpty())
                        b->setText(e.caption);
                }
            }
        });
    }
    // Each drive choice reruns driveRule, but only for the option that becomes checked.
    for (const char* name : {"optNoSerialSpindle", "optSV150", "opt7300CV"})
        onSelected(name, [this] { driveRule(); });
    // Any change to the gear text, typed or set by code, sets gearChanged in the opening record
    // handed to Accept.
    connect(namedBox("txtGear"), &QLineEdit::textChanged, this,
            [this] { opening_.gearChanged = true; });
    // Every tab change, by click, key or code, runs tabRule.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabRule(index); });

    for (const char* name : {"txtBaseAddress",
                             "txtMU",
                             "txtRM",
                             "txtRS",
                             "txtFastJS",
                             "txtSlowJS",
                             "txtXLSP",
                             "txtZLSP",
                             "txtXLSPR",
                             "txtZLSPR",
                             "txtXlimit",
                             "txtZlimit",
                             "txtJKXminus",
                             "txtJKXplus",
                             "txtJKZminus",
                             "txtJKZplus",
                             "txtJogTapSteps",
                             "txtXbacklash",
                             "txtZbacklash",
                             "txtEncoderTol",
                             "txtHomeSpeedpotSteps",
                             "txtStepsPerDegRPM",
                             "txtMultiplexRes",
                             "txtMachFeedScale"})
        SelectAllOnFocus(namedBox(name));
    for (int n = 1; n <= 6; ++n) {
        for (const char* stem : {"txtOutputName", "txtDelayOn", "txtDelayOff"})
            SelectAllOnFocus(namedBox((QByteArray(stem) + QByteArray::number(n)).constData()));
    }
}

// ---- opening, load and reading -------------------------------------------------------------

void machParam::fillLists() {
    // Fills every list before the page is applied, so showInList finds stored entries rather than
    // adding them.
    const MachineSettings& s = r_.settings;
    auto* comPort = named<QComboBox>("lstCOMPort");
    comPort->clear();
    // USB heads the controller's port list; the spindle's port list has no USB entry.
    comPort->addItem(QStringLiteral("USB"));
    comPort->addItems(s_.ports.available(8, true, s.RX720ComPort, QStringLiteral("COM")));
    auto* spindlePort = named<QComboBox>("CmbCOMPort");
    spindlePort->clear();
    spindlePort->addItems(s_.ports.available(8, false, s.RX720ComPort, QString()));
    const auto fill = [this](const char* name, const QStringList& items) {
        auto* list = named<QComboBox>(name);
        list->clear();
        list->addItems(items);
    };
    fill("lstBAUDRate", {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                         QStringLiteral("57600"), QStringLiteral("115200")});
    fill("cmbSpindleBaud", SpindleDriveDetection::baudRates());
    fill("cmbSpindleSettings", SpindleDriveDetection::lineSettings());
    QStringList outputs = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6")};
    // An RX720 card offers two more lock outputs, 7 and 8, on top of 2 to 6.
    if (isRx720Card(s.CardType))
        outputs << QStringLiteral("7") << QStringLiteral("8");
    fill("cmbToolChangeLockOutput", outputs);
    QStringList inputs;
    for (int n = 1; n <= 8; ++n)
        inputs << QString::number(n);
    fill("cmbToolChangeInPosInput", inputs);
    flbSelMSU->clear();
    // The setup-file list is refilled from the panel at each opening.
    flbSelMSU->addItems(panel_.setupFiles());
}

// The order matters. The lists are filled first, then the stored page is applied, then the
// snapshot that Cancel restores is taken. The snapshot therefore holds the state the dialog opened
// with.
void machParam::openingSequence() {
    opening_.gearChanged = false;
    fillLists();
    LoadSetupParams();
    showCurrentSetupFile();
    snapshot_.take(s_.setupFile);
    // The tool origin at opening is kept in opening_, which Accept receives with the page.
    opening_.toolOrigin = r_.part.ToolOrigin;
    // The dialog always opens on the Machine tab.
    tabs_->setCurrentIndex(0);
    // An RX720 card greys the closed-loop controls and the multiplex box, whatever the loaded page
    // enabled.
    if (isRx720Card(r_.settings.CardType)) {
        setEnabledByName({"chkXencActive", "chkZencActive", "chkEncAutoFix", "txtEncoderAddr",
                          "txtEncoderTol", "lblEncTol", "lblEncAddr", "txtMultiplexRes"},
                         false);
    }
    for (const char* name : {"txtjogres1", "txtjogres2", "txtjogres3", "txtjogres4"}) {
        QLineEdit* b = namedBox(name);
        b->setText(ParameterText::jogResolutionText(r_.settings, vbVal(b->text()), false));
    }
    // The stored spindle signature is also kept in opening_ for Accept.
    opening_.spindleSignature = storedSpindleSignature(r_.settings, r_.spindle);
}

// The tooltip repeats the full name, since the fixed-width box may be too narrow to show it.
void machParam::showCurrentSetupFile() {
    txtSelFile->setText(panel_.shownName());
    txtSelFile->setToolTip(txtSelFile->text());
}

// Starts from the page the controls currently hold, then lets LoadParameterPage fill it from the
// stored records. Any field it leaves alone keeps what the dialog shows.
void machParam::LoadSetupParams() {
    ParameterPage p = page();
    LoadParameterPage(r_.settings, r_.part, r_.machine, p);
    // A drive given up over a fault is still the one the set-up names: the tab shows it, and
    // Accept brings it back on line.
    if (p.drive == ParameterPage::Drive::None && SetupNamesSorvex(r_.settings, r_.spindle))
        p.drive = ParameterPage::Drive::Sorvex;
    // loading_ stops unitsRule from converting the loaded lengths when applyPage selects the units
    // option.
    loading_ = true;
    applyPage(p);
    // SendSpeedLimits runs after every load, at opening as well as on Load and Load Defaults.
    s_.links.SendSpeedLimits();
    named<QCheckBox>("chkPromptReturnToStart")->setChecked(p.promptReturnToStart);
    loading_ = false;
}

// Pushes a page into the controls in a fixed order. Selecting an option fires its rule, so code
// after a selection can rely on that rule having run. An empty optional field leaves the current
// choice alone.
void machParam::applyPage(const ParameterPage& p) {
    // Text goes through showWhole, so a box with a typing limit still shows a longer stored value
    // in full.
    const auto setText = [this](const char* name, const QString& text) {
        showWhole(namedBox(name), text);
    };
    const auto setCheck = [this](const char* name, bool on) {
        named<QCheckBox>(name)->setChecked(on);
    };
    // A null option name would clear the whole group through selectOption.
    const auto select = [this](const char* group, const char* name) {
        selectOption(groups_.value(QLatin1String(group)),
                     name ? named<QRadioButton>(name) : nullptr);
    };

    setText("txtBaseAddress", p.baseAddress);
    // Only a page that names a card changes the selection and runs the controller rule. The
    // enables are then set from whichever card option is checked.
    if (p.card) {
        const char* name = *p.card == Card::Rx720     ? "optRX720"
                           : *p.card == Card::Brindle ? "optBRIND"
                                                      : "optSTROB";
        select("card", name);
        controllerRule(*p.card == Card::Rx720);
    }
    setControllerEnables(named<QRadioButton>("optRX720")->isChecked());
    // fillLists has run by now; a stored value the lists do not offer is added as an entry.
    showInList(named<QComboBox>("lstCOMPort"), p.comPort);
    showInList(named<QComboBox>("lstBAUDRate"), p.baudRate);
    showInList(named<QComboBox>("CmbCOMPort"), p.spindlePort);
    setCheck("chkUseContinuousContouring", p.continuousContouring);
    setCheck("chkTrack", p.trackPanel);
    setText("txtMU", p.maxUnramped);
    setText("txtRM", p.maxRamped);
    setText("txtRS", p.rampSpeed);
    setText("txtFastJS", p.fastJog);
    setText("txtSlowJS", p.slowJog);
    setText("txtSpindleEncRes", p.spindleEncoder);
    select("cut", p.externalCutSpeed ? "optXcutspd" : "optUcutspd");
    setText("txtXLSP", p.xPitch);
    setText("txtZLSP", p.zPitch);
    setText("txtXLSPR", p.xStepsRev);
    setText("txtZLSPR", p.zStepsRev);
    select("xpol", p.xPolarityNormal ? "optXAPnorm" : "optXAPrev");
    select("zpol", p.zPolarityNormal ? "optZAPnorm" : "optZAPrev");
    setText("txtJKXminus", p.xMinus);
    setText("txtJKXplus", p.xPlus);
    setText("txtJKZminus", p.zMinus);
    setText("txtJKZplus", p.zPlus);
    setText("txtJogTapSteps", p.jogTapSteps);
    // The units option fires unitsRule only when it changes. The explicit call makes sure the jog
    // caption matches even when it does not.
    select("units", p.unitsInch ? "optUnitsInch" : "optUnitsMetric");
    unitsRule(!p.unitsInch);
    const char* jogBoxes[4] = {"txtjogres1", "txtjogres2", "txtjogres3", "txtjogres4"};
    // The four resolution boxes take jogRes[0] to jogRes[3] in order.
    for (size_t i = 0; i < 4; ++i)
        setText(jogBoxes[i], p.jogRes[i]);
    select("origin", p.originLeft ? "optOriginLeft" : "optOriginRight");
    setText("txtMachiningScale", p.machiningScale);
    // A page with no tool side leaves the current side selected.
    if (p.toolTop)
        select("side", *p.toolTop ? "optToolOriginTopSide" : "optToolOriginBottomSide");
    setText("txtXlimit", p.xLimit);
    setText("txtZlimit", p.zLimit);
    // A missing direction keeps the current option. Otherwise 1 selects plus, -1 minus and any
    // other value none. Whatever ends up checked, none greys the axis's limit caption and box.
    const auto limit = [&](const char* group, const std::optional<int16_t>& dir, const char* plus,
                           const char* minus, const char* none,
                           std::initializer_list<const char*> controls) {
        if (dir)
            select(group, *dir == 1 ? plus : *dir == -1 ? minus : none);
        if (named<QRadioButton>(none)->isChecked())
            setEnabledByName(controls, false);
    };
    limit("xlimit", p.xLimitDir, "optXplus", "optXminus", "optXnone", {"lblXlimit", "txtXlimit"});
    limit("zlimit", p.zLimitDir, "optZplus", "optZminus", "optZnone", {"lblZlimit", "txtZlimit"});
    setText("txtXbacklash", p.xBacklash);
    setText("txtZbacklash", p.zBacklash);
    if (p.xBacklashDir)
        select("xback", *p.xBacklashDir == 1 ? "optXbackPlus" : "optXbackNeg");
    if (p.zBacklashDir)
        select("zback", *p.zBacklashDir == 1 ? "optZbackPlus" : "optZbackNeg");
    setCheck("chkXencActive", p.xEncoder);
    setCheck("chkZencActive", p.zEncoder);
    // The closed-loop enables are set directly: setting a check box to the state it already has
    // fires no toggle, so closedLoopRule would not run.
    setClosedLoopEnabled(p.xEncoder || p.zEncoder);
    setText("txtEncoderTol", p.encoderTolerance);
    setText("txtEncoderAddr", p.encoderAddress);
    setCheck("chkEncAutoFix", p.encoderAutoFix);
    select("drive", p.drive == Drive::Teco     ? "opt7300CV"
                    : p.drive == Drive::Sorvex ? "optSV150"
                                               : "optNoSerialSpindle");
    // Like the operator's click, the drive rule runs only when the choice changes: a page that
    // opens (or loads) on the choice it shows keeps its enables.
    showInList(named<QComboBox>("cmbSpindleBaud"), p.spindleBaud);
    showInList(named<QComboBox>("cmbSpindleSettings"), p.spindleSettings);
    setText("txtThrStr", p.threadingStartRpm);
    setText("txtAcc", p.accelDecelTime);
    setText("txtGear", p.gearRpm);
    // An axis 3 value of 1 selects the stepper turret, 2 the AC motor, and any other value none.
    if (p.axis3) {
        select("axis3", *p.axis3 == 1   ? "optAxis3turret"
                        : *p.axis3 == 2 ? "optElectricPulseTurret"
                                        : "optAxis3none");
    }
    if (p.axis4)
        select("axis4", *p.axis4 == 2 ? "optAxis4spindle" : "optAxis4none");
    setCheck("chkFeedHoldMode", p.feedHold);
    setCheck("chkSpindlePulseMode", p.spindlePulse);
    setCheck("chkSpindleSpeedPause", p.spindleSpeedPause);
    setCheck("chkToolChangeLock", p.toolChangeLock);
    showInList(named<QComboBox>("cmbToolChangeLockOutput"), p.lockOutput);
    setCheck("chkInPositionInput", p.inPositionInput);
    showInList(named<QComboBox>("cmbToolChangeInPosInput"), p.inPositionNumber);
    setText("txtInPositionDelay", p.inPositionDelay);
    setCheck("chkToolChangePause", p.toolChangePause);
    setCheck("chkUseChords", p.useChords);
    // As with the encoders, the chords enables are set directly in case the check box did not
    // change.
    setEnabledByName({"lblChordsPerCircle", "txtChordsPerCircle"}, p.useChords);
    setText("txtChordsPerCircle", p.chords);
    setText("txtMultiplexRes", p.multiplex);
    setText("txtHomeSpeedpotSteps", p.homeSpeedPotSteps);
    setText("txtStepsPerDegRPM", p.stepsPerDegRpm);
    setText("txtMachFeedScale", p.feedScale);
    setText("txtStepsPerToolStation", p.stepsPerStation);
    setText("txtStepsRevLock", p.stepsReverseLock);
    setCheck("chkUnidirectionalTurret", p.unidirectional);
    setText("txtToolsPerTurret", p.toolsPerTurret);
    setText("txtTurretUnramped", p.turretUnramped);
    setText("txtTurretSpeed", p.turretSpeed);
    setText("txtTurretAccel", p.turretAccel);
    // With no tool changer chosen, the changer fields are greyed directly, since that option's
    // rule runs only when the choice changes.
    if (named<QRadioButton>("optAxis3none")->isChecked()) {
        setEnabledByName({"txtStepsPerToolStation", "txtStepsRevLock", "chkUnidirectionalTurret",
                          "txtToolsPerTurret", "txtTurretSpeed", "txtTurretUnramped",
                          "txtTurretAccel", "chkToolChangeLock", "cmbToolChangeLockOutput"},
                         false);
    }
    if (named<QRadioButton>("optAxis4none")->isChecked())
        setEnabledByName({"txtHomeSpeedpotSteps", "txtStepsPerDegRPM"}, false);
    setText("txtExtraCommDelay", p.extraDelay);
    // Output fields are indexed 1 to 8, matching the numbers in the box names.
    for (size_t n = 1; n <= 8; ++n)
        setText(("txtOutputName" + QByteArray::number(int(n))).constData(), p.outputName[n]);
    for (size_t n = 1; n <= 8; ++n)
        setText(("txtDelayOn" + QByteArray::number(int(n))).constData(), p.delayOn[n]);
    for (size_t n = 1; n <= 8; ++n)
        setText(("txtDelayOff" + QByteArray::number(int(n))).constData(), p.delayOff[n]);
}

// Reads every control into a fresh ParameterPage. A group with no checked option leaves its
// optional field empty.
ParameterPage machParam::page() const {
    ParameterPage p;
    const auto text = [this](const char* name) { return namedBox(name)->text(); };
    const auto checked = [this](const char* name) {
        return named<QAbstractButton>(name)->isChecked();
    };
    const auto listText = [this](const char* name) {
        return named<QComboBox>(name)->currentText();
    };

    p.unitsInch = checked("optUnitsInch");
    p.originLeft = checked("optOriginLeft");
    if (checked("optToolOriginTopSide"))
        p.toolTop = true;
    else if (checked("optToolOriginBottomSide"))
        p.toolTop = false;
    p.machiningScale = text("txtMachiningScale");
    p.feedScale = text("txtMachFeedScale");

    // The card stays empty when none of the three card options is checked.
    p.card.reset();
    if (checked("optSTROB"))
        p.card = Card::StrobelPlus;
    else if (checked("optBRIND"))
        p.card = Card::Brindle;
    else if (checked("optRX720"))
        p.card = Card::Rx720;
    p.baseAddress = text("txtBaseAddress");
    p.comPort = listText("lstCOMPort");
    p.baudRate = listText("lstBAUDRate");
    p.trackPanel = checked("chkTrack");
    p.continuousContouring = checked("chkUseContinuousContouring");

    p.maxUnramped = text("txtMU");
    p.maxRamped = text("txtRM");
    p.rampSpeed = text("txtRS");
    p.fastJog = text("txtFastJS");
    p.slowJog = text("txtSlowJS");
    p.spindleEncoder = text("txtSpindleEncRes");
    p.externalCutSpeed = checked("optXcutspd");

    p.xPitch = text("txtXLSP");
    p.zPitch = text("txtZLSP");
    p.xStepsRev = text("txtXLSPR");
    p.zStepsRev = text("txtZLSPR");
    p.xPolarityNormal = checked("optXAPnorm");
    p.zPolarityNormal = checked("optZAPnorm");

    // none is tested first. An axis with none reads as 0, plus as 1, minus as -1, and with nothing
    // checked it stays empty.
    const auto limit = [&](const char* none, const char* plus, const char* minus) {
        std::optional<int16_t> dir;
        if (checked(none))
            dir = 0;
        else if (checked(plus))
            dir = 1;
        else if (checked(minus))
            dir = -1;
        return dir;
    };
    p.xLimitDir = limit("optXnone", "optXplus", "optXminus");
    p.zLimitDir = limit("optZnone", "optZplus", "optZminus");
    p.xLimit = text("txtXlimit");
    p.zLimit = text("txtZlimit");

    p.xMinus = text("txtJKXminus");
    p.xPlus = text("txtJKXplus");
    p.zMinus = text("txtJKZminus");
    p.zPlus = text("txtJKZplus");
    p.jogTapSteps = text("txtJogTapSteps");
    p.jogRes = {text("txtjogres1"), text("txtjogres2"), text("txtjogres3"), text("txtjogres4")};

    p.xBacklash = text("txtXbacklash");
    p.zBacklash = text("txtZbacklash");
    // Backlash has no none option: Positive reads 1, Negative -1, and with neither checked it
    // stays empty.
    const auto direction = [&](const char* plus, const char* neg) {
        std::optional<int16_t> dir;
        if (checked(plus))
            dir = 1;
        else if (checked(neg))
            dir = -1;
        return dir;
    };
    p.xBacklashDir = direction("optXbackPlus", "optXbackNeg");
    p.zBacklashDir = direction("optZbackPlus", "optZbackNeg");
    p.xEncoder = checked("chkXencActive");
    p.zEncoder = checked("chkZencActive");
    p.encoderAutoFix = checked("chkEncAutoFix");
    p.encoderTolerance = text("txtEncoderTol");
    p.encoderAddress = text("txtEncoderAddr");

    // Axis 4 reads 0 for None and 2 for Spindle, the numbers applyPage maps back.
    if (checked("optAxis4none"))
        p.axis4 = 0;
    else if (checked("optAxis4spindle"))
        p.axis4 = 2;
    p.homeSpeedPotSteps = text("txtHomeSpeedpotSteps");
    p.stepsPerDegRpm = text("txtStepsPerDegRPM");
    p.toolChangePause = checked("chkToolChangePause");
    p.spindleSpeedPause = checked("chkSpindleSpeedPause");
    p.feedHold = checked("chkFeedHoldMode");
    p.spindlePulse = checked("chkSpindlePulseMode");
    p.useChords = checked("chkUseChords");
    p.promptReturnToStart = checked("chkPromptReturnToStart");
    p.chords = text("txtChordsPerCircle");
    p.multiplex = text("txtMultiplexRes");
    p.extraDelay = text("txtExtraCommDelay");

    if (checked("optAxis3none"))
        p.axis3 = 0;
    else if (checked("optAxis3turret"))
        p.axis3 = 1;
    else if (checked("optElectricPulseTurret"))
        p.axis3 = 2;
    p.unidirectional = checked("chkUnidirectionalTurret");
    p.toolChangeLock = checked("chkToolChangeLock");
    p.inPositionInput = checked("chkInPositionInput");
    p.toolsPerTurret = text("txtToolsPerTurret");
    p.stepsPerStation = text("txtStepsPerToolStation");
    p.stepsReverseLock = text("txtStepsRevLock");
    p.lockOutput = listText("cmbToolChangeLockOutput");
    p.inPositionNumber = listText("cmbToolChangeInPosInput");
    p.inPositionDelay = text("txtInPositionDelay");
    p.turretUnramped = text("txtTurretUnramped");
    p.turretSpeed = text("txtTurretSpeed");
    p.turretAccel = text("txtTurretAccel");

    p.drive = checked("opt7300CV")  ? Drive::Teco
              : checked("optSV150") ? Drive::Sorvex
                                    : Drive::None;
    p.spindlePort = listText("CmbCOMPort");
    p.spindleBaud = listText("cmbSpindleBaud");
    p.spindleSettings = listText("cmbSpindleSettings");
    p.threadingStartRpm = text("txtThrStr");
    p.accelDecelTime = text("txtAcc");
    p.gearRpm = text("txtGear");

    for (size_t n = 1; n <= 8; ++n) {
        const QByteArray number = QByteArray::number(int(n));
        p.outputName[n] = text(("txtOutputName" + number).constData());
        p.delayOn[n] = text(("txtDelayOn" + number).constData());
        p.delayOff[n] = text(("txtDelayOff" + number).constData());
    }
    return p;
}

// ---- Accept, Cancel, Save and the setup-file panel -----------------------------------------

bool machParam::checkControls() {
    // Validates the page the controls hold. On a problem it switches to the tab containing the
    // named control, shows the message, puts the focus on that control with its text selected, and
    // returns false so the caller stops.
    const std::optional<FieldProblem> problem = checkParameterPage(page());
    if (!problem)
        return true;
    // problem->control is an object name; named() must find it for the steps below.
    QWidget* box = named<QWidget>(problem->control);
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->widget(i)->isAncestorOf(box))
            tabs_->setCurrentIndex(i);
    }
    s_.prompts.messageBox(problem->message, MsgButtons::OkOnly, MsgIcon::Exclamation,
                          QStringLiteral("System Message"));
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    return false;
}

// unloading_ ignores further clicks once a close has begun. The dialog is greyed, with the wait
// cursor, while Accept applies the page.
void machParam::cmdGlobalApply_Click() {
    if (unloading_ || !checkControls())
        return;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ParameterPage p = page();
    apply_.Accept(p, opening_);
    // The chords box is rewritten from the page after Accept has used it.
    namedBox("txtChordsPerCircle")->setText(p.chords);
    QApplication::restoreOverrideCursor();
    // Closing goes through unload, so done() takes this as a chosen close.
    unload(QDialog::Accepted);
}

// Restores the snapshot taken at opening, then closes through unload.
void machParam::cmdGlobalCancel_Click() {
    if (unloading_)
        return;
    snapshot_.restore();
    // A Load during this opening changed the current setup file; its name goes back too.
    s_.setupFile.SetupKVP(QString(), QString(), QString());
    // The main window's label takes the name the panel reports once the setup file has been reset.
    s_.window.showSetupFileName(panel_.shownName());
    unload(QDialog::Rejected);
}

// Checks first, then applies and closes through cmdGlobalApply_Click. Afterwards it calls SetupKVP
// with "S" and the stored setup file name.
void machParam::cmdGlobalSave_Click() {
    if (unloading_ || !checkControls())
        return;
    cmdGlobalApply_Click();
    s_.setupFile.SetupKVP(QStringLiteral("S"), r_.settings.SetupFileName, QString());
}

// With no file selected an empty name is passed. A failed Load leaves the controls and the file
// name as they were.
void machParam::cmdLoad_Click() {
    const QListWidgetItem* item = flbSelMSU->currentItem();
    if (!panel_.Load(item ? item->text() : QString()))
        return;
    showCurrentSetupFile();
    LoadSetupParams();
}

// The controls are reloaded from the settings whatever LoadDefaults did.
void machParam::cmdLoadDefaults_Click() {
    panel_.LoadDefaults();
    LoadSetupParams();
    showCurrentSetupFile();
}

// Checks the controls and asks for a name before applying. The apply closes the dialog, and the
// file is written after that.
void machParam::cmdSaveAs_Click() {
    if (!checkControls() || !panel_.chooseSaveAs())
        return;
    cmdGlobalApply_Click();
    panel_.SaveAsWrite();
}

void machParam::cmdSetDefaults_Click() {
    panel_.SetAsDefault();
}

// Also reached from done() when a close did not pass through unload.
void machParam::reject() {
    // Esc and the window's close box cancel.
    cmdGlobalCancel_Click();
}

// Marks the close as chosen before calling done, which checks this flag.
void machParam::unload(int result) {
    unloading_ = true;
    done(result);
}

// A done() that did not come through unload is turned into Cancel, which comes back here through
// unload. On every close, the main window's Track Tool entry is set for the card now stored in the
// settings.
void machParam::done(int result) {
    if (!unloading_) {
        reject();
        return;
    }
    s_.window.showTrackToolEntry(isRx720Card(r_.settings.CardType));
    QDialog::done(result);
}
