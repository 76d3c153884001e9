/*
 * Builds the main window's child widgets on client_: the mode radio buttons, the screen with its
 * picture, the axis counters, the program editor, the timers, the file and outputs frames, the
 * status row and the status bar. buildControls is the entry point and calls buildScreen, then
 * buildFramesAndOutputs, buildStatusRow and buildStatusBar in that order. Each widget gets an
 * object name through named, so it can be looked up by name. Shared helpers give an Arial font at
 * a chosen point size and a white, black-bordered style for value boxes.
 */
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/MainScreen.h"

#include "display/forms/LathePicture.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {
// White background, black text and a one-pixel black border; a disabled label turns its text gray.
const QString kWhiteBox =
    QStringLiteral("QLabel { background: white; color: black; border: 1px solid black; }"
                   "QLabel:disabled { color: gray; }");

// The size is in fractional points, for example 8.25; bold is off unless asked for.
QFont arial(double points, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Returns the same pointer with its type kept, so a new QToolButton can be created, named and
// assigned in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Makes a named child label of parent with the given text, font size and alignment; the default
// alignment is left and vertically centered.
QLabel* label(QWidget* parent, const char* name, const QString& text, double points,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = named(new QLabel(text, parent), name);
    l->setFont(arial(points));
    l->setAlignment(align);
    return l;
}

// A box that shows a name and whose click runs a command.
class ClickableLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // Stays empty until a caller sets it; while it is empty a click does nothing.
    std::function<void()> onClick;

protected:
    // Acts on release, not press; the base handler runs first, and the command runs only while the
    // label is enabled.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (onClick && isEnabled())
            onClick();
    }
};
} // namespace

void frmMain::buildControls() {
    for (auto [opt, name, text] :
         {std::tuple{&optGraphicsMode, "optGraphicsMode", "Graphic"},
          std::tuple{&optMachineMode, "optMachineMode", "Machine"},
          std::tuple{&optMachandGraphMode, "optMachandGraphMode", "Both"}}) {
        *opt = named(new QRadioButton(QLatin1String(text), client_), name);
        (*opt)->setFont(arial(9.75));
    }
    // Graphic is the starting mode; the three buttons share the parent client_, so Qt's
    // auto-exclusive radio buttons leave the other two unchecked.
    optGraphicsMode->setChecked(true);

    buildScreen();

    // The X and Z captions are 24 pt; the counters beside them are 30 pt, right-aligned, and start
    // at 0.0000.
    Label1 = label(client_, "Label1", QStringLiteral("X"), 24);
    Label3 = label(client_, "Label3", QStringLiteral("Z"), 24);
    for (auto [counter, name] :
         {std::pair{&lblCounterX, "lblCounterX"}, std::pair{&lblCounterZ, "lblCounterZ"}}) {
        *counter =
            label(client_, name, QStringLiteral("0.0000"), 30, Qt::AlignRight | Qt::AlignVCenter);
        (*counter)->setStyleSheet(kWhiteBox);
    }

    cmdFullScreenEdit = named(new QToolButton(client_), "cmdFullScreenEdit");
    cmdFullScreenEdit->setToolTip(QStringLiteral("Toggle Full-Screen Edit Mode"));
    cmdFullScreenEdit->setAutoRaise(false);
    // The button's only text is a white square glyph.
    cmdFullScreenEdit->setText(QStringLiteral("\u25A1"));

    CncDisp = named(new QPlainTextEdit(client_), "CncDisp");
    CncDisp->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A scroll bar that came and went with the length of the program would change the text
    // width, and every change of width lays a long program out again line by line.
    CncDisp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CncDisp->setFont(arial(10));
    // Long lines scroll sideways; the editor never wraps them.
    CncDisp->setWordWrapMode(QTextOption::NoWrap);

    // The bar shows no percentage text and starts hidden.
    ProgressBar1 = named(new QProgressBar(client_), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    // Timer1 ticks every 500 ms, and tmrEditZoom fires once 150 ms after each start; neither is
    // started or connected in this function.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(500);
    tmrEditZoom = named(new QTimer(this), "tmrEditZoom");
    tmrEditZoom->setInterval(150);
    tmrEditZoom->setSingleShot(true);

    buildFramesAndOutputs();
    buildStatusRow();
    buildStatusBar();
}

void frmMain::buildScreen() {
    // mainScreen_ owns the screen, and Picture1 is only a pointer into it, so Picture1 is valid
    // only while mainScreen_ exists; the window itself fills three of the ports.
    mainScreen_ = std::make_unique<MainScreen>(
        state_, MainScreen::Ports{*this, *this, *this, pump_, prompts_, errors_, paths_}, client_);
    Picture1 = &mainScreen_->picture();
    // The picture and the kept texts are shown at screen rate while a program runs.
    tmrScreen = named(new QTimer(this), "tmrScreen");
    // 40 ms gives 25 ticks a second, and the timer starts at once.
    tmrScreen->setInterval(40);
    connect(tmrScreen, &QTimer::timeout, this, &frmMain::screenTick);
    tmrScreen->start();
}

void frmMain::buildFramesAndOutputs() {
    Frame1 = named(new QGroupBox(QStringLiteral("Current File Info:"), client_), "Frame1");
    Frame1->setFont(arial(8.25, true));
    Label5 = label(Frame1, "Label5", QStringLiteral("G-Code File:"), 8.25);
    Label6 = label(Frame1, "Label6", QStringLiteral("Setup File:"), 8.25);
    // Both boxes are styled as ClickableLabel, then stored in lblGcodeFile and Label8.
    auto* gcode = new ClickableLabel(Frame1);
    auto* setup = new ClickableLabel(Frame1);
    for (auto [box, name] : {std::pair{gcode, "lblGcodeFile"}, std::pair{setup, "Label8"}}) {
        named(box, name);
        box->setFont(arial(12));
        box->setAlignment(Qt::AlignCenter);
        box->setWordWrap(true);
        box->setStyleSheet(kWhiteBox);
    }
    lblGcodeFile = gcode;
    Label8 = setup;
    // A click on the program name opens a program; one on the setup name opens the parameters.
    gcode->onClick = [this] { findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger(); };
    setup->onClick = [this] { findChild<QAction*>(QStringLiteral("mnuOptMachParam"))->trigger(); };

    // Hidden unless its tag asks for it, and its tag is empty.
    MachPerf = named(new QGroupBox(QStringLiteral("Machine Performance:"), client_), "MachPerf");
    MachPerf->hide();

    Frame2 = named(new QGroupBox(QStringLiteral("Outputs:"), client_), "Frame2");
    Frame2->setFont(arial(8.25, true));
    // buttonframe sits inside buttonblocker, which sits inside Frame2; the output buttons are
    // children of buttonframe.
    buttonblocker = named(new QWidget(Frame2), "buttonblocker");
    buttonframe = named(new QWidget(buttonblocker), "buttonframe");
    // Each row holds the object name, the tooltip and the caption.
    static constexpr std::array<std::array<const char*, 3>, 8> kOutputs = {{
        {"cmdSpindleCtrl", "Spindle is OFF", "Spindle"},
        {"cmdCoolantCtrl", "Coolant is OFF", "Coolant"},
        {"cmdVacuumCtrl", "Vacuum is OFF", "Vacuum"},
        {"cmdAux1Ctrl", "AUX 1 is OFF", "AUX 1"},
        {"cmdAux2Ctrl", "AUX 2 is OFF", "AUX 2"},
        {"cmdChuckCtrl", "Chuck is OPEN", "Chuck"},
        {"cmdAux3Ctrl", "AUX 3 is OFF", "AUX 3"},
        {"cmdAux4Ctrl", "AUX 4 is OFF", "AUX 4"},
    }};
    for (size_t i = 0; i < kOutputs.size(); ++i) {
        auto* b = named(new QToolButton(buttonframe), kOutputs[i][0]);
        b->setToolTip(QLatin1String(kOutputs[i][1]));
        // Shown until the output's state picture is loaded over it.
        b->setText(QLatin1String(kOutputs[i][2]));
        b->setFont(arial(7));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // outputButtons_ keeps the order of kOutputs: 0 is the spindle, 5 the chuck and 7 AUX 4.
        outputButtons_[i] = b;
    }
    hscrlOutputs = named(new QScrollBar(Qt::Horizontal, Frame2), "hscrlOutputs");
    // The values run from 0 to 2 with a page step of 2, and each change of value calls
    // hscrlOutputs_Change.
    hscrlOutputs->setRange(0, 2);
    hscrlOutputs->setSingleStep(1);
    hscrlOutputs->setPageStep(2);
    connect(hscrlOutputs, &QScrollBar::valueChanged, this, &frmMain::hscrlOutputs_Change);
}

void frmMain::buildStatusRow() {
    static constexpr std::array<const char*, kStatusPairs> kCaptions = {
        "Line #", "Mode", "Move", "Unit", "Spindle", "Feed", "Loop"};
    for (size_t i = 0; i < kStatusPairs; ++i) {
        captions_[i] = label(client_, kStatusCaptionNames[i], QLatin1String(kCaptions[i]), 8.25,
                             Qt::AlignCenter);
        // Each value box starts empty beside its caption, and both take their object names from
        // the tables at the same index.
        values_[i] = label(client_, kStatusValueNames[i], QString(), 8.25, Qt::AlignCenter);
        values_[i]->setStyleSheet(kWhiteBox);
    }
    values_[6]->setFont(font()); // the loop box keeps the window's own font
}

void frmMain::buildStatusBar() {
    sbStatusBar = named(new QStatusBar(client_), "sbStatusBar");
    sbStatusBar->setSizeGripEnabled(false);
    // Panel 1 the tool and short notes, 2 the status texts, 3 and 4 the mode pictures.
    for (int i = 1; i <= 4; ++i) {
        auto* p = new QLabel(sbStatusBar);
        p->setObjectName(QStringLiteral("sbStatusBarPanel%1").arg(i));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setContentsMargins(3, 0, 3, 0);
        // Panels 3 and 4 are fixed at 22 pixels wide.
        if (i >= 3)
            p->setFixedWidth(22);
        // The stretch factors are 2, 3, 0 and 0, so panel 1 gets 2/5 of the spare width and panel
        // 2 gets 3/5.
        sbStatusBar->addWidget(p, i == 1 ? 2 : i == 2 ? 3 : 0);
        // The panels are stored at indices 1 to 4, and index 0 is not set here.
        panels_[static_cast<size_t>(i)] = p;
    }
}
