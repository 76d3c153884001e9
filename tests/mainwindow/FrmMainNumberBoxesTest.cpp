// Every number box of the main window's dialogs whose value is kept or sent to the board, given
// a number beyond what it holds: each names its field and the true reason, and nothing is kept
// or sent.
#include "display/forms/frmGridMenu.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "ToolChestMenu.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

// BoardClockHolder is listed first among the bases, so its boardClock exists before
// ServedBoardWindow's constructor is given its address; the window is then connected in Machine
// mode and shown before any row runs.
struct BoxesWindow : BoardClockHolder, ServedBoardWindow {
    BoxesWindow() : ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        w.show();
    }
    // Members are built after both bases and in declaration order, so the chest menu can take the
    // parameters menu already built.
    ParametersMenu parameters{*this, boardClock};
    ToolChestMenu chest{*this, parameters, boardClock};

    // Everything a box could have changed: the records the dialogs keep values in, the setup
    // file, and the board's counters.
    QString kept() {
        // kept() flattens every value a refused box could have touched into one string, so a
        // single before/after comparison catches any change.
        const ToolTable& t = state.Tools;
        const PartSetup& p = state.Part;
        QStringList values;
        // Each float is printed with 9 significant digits, enough to tell any two floats apart, so
        // even a change in the last bit shows (0.1f prints as 0.100000001).
        for (const float v :
             {t.XToolOffset[1], t.ZToolOffset[1], t.ToolNoseRadius[1], state.View.GridMinorSpacing,
              state.View.GridMajorSpacing, p.PartDimZ, p.PartXDmr, p.PartIDmr, p.XStartPos,
              p.ZStartPos, state.Settings.XScrewPitch, state.Machine.mxpos, state.Machine.mzpos,
              state.Settings.MeasuredJogMove[0]})
            values << QString::number(double(v), 'g', 9);
        // The unramped speed is not in the float list, so it is appended on its own.
        values << QString::number(state.Settings.MaximumUnrampedSpeed);
        // The setup file's bytes go in as Latin-1, so any byte written to the file changes the
        // string.
        values << QString::fromLatin1(fileBytes(home.file(QStringLiteral("rx720lathe.kvs"))));
        for (const int32_t c : counters())
            values << QString::number(c);
        // Joined with '|' into the one string the tests compare.
        return values.join(QLatin1Char('|'));
    }
    // Moves and counter loads the board was given (the jog window's closing zero move aside).
    QStringList movesSent() {
        // The lookahead drops exactly "m0,0,0,0" or "M0,0,0,0"; every other line starting with m,
        // M or L is kept, so "M0,-5440,0,0" counts as a move sent.
        return commandLog().filter(QRegularExpression(QStringLiteral("^(?![mM]0,0,0,0$)[mML]")));
    }
};

// A missing child records a failure naming it but does not stop the test; the null is returned, so
// callers must check it.
template <typename T> T* named(QWidget* w, const char* name) {
    T* child = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QLineEdit* box(QWidget* w, const char* name) {
    return named<QLineEdit>(w, name);
}

// QAbstractButton matches push, tool and radio buttons alike; a missing button is only reported,
// not clicked.
void click(QWidget* w, const char* name) {
    if (auto* b = named<QAbstractButton>(w, name))
        b->click();
}

// One row per box tested: which action opens the dialog, how to reach the box, what takes its
// value, and how to leave.
struct Row {
    const char* opens;  // the main window's action
    const char* window; // the dialog's object name
    QString field;      // as the refusal names it
    std::function<QLineEdit*(QWidget*)> box;
    std::function<void(QWidget*)> press; // what takes the value
    // A null close means the dialog is left with close() instead of a button.
    const char* close;                   // the button that leaves the dialog
    // Chooses the integer refusal text instead of the single precision one.
    bool whole = false;                  // a whole-number field of 32 bits
};

// The lambdas capture the name pointers by value, so string literals, which live for the whole
// run, are what must be passed.
Row byName(const char* opens, const char* window, const char* field, const char* boxName,
           const char* press, const char* close) {
    return {opens,
            window,
            QLatin1String(field),
            [boxName](QWidget* w) { return box(w, boxName); },
            [press](QWidget* w) { click(w, press); },
            close};
}

// A jog by the X+ arrow with the given measured distance, or at the feed.
void jogXPlus(QWidget* w) {
    // Only the jog rows use this, so the cast is expected to find an rx720Jog.
    auto* jog = qobject_cast<rx720Jog*>(w);
    QTest::mousePress(jog->Xplus, Qt::LeftButton);
    QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
}

} // namespace

// Each row gets three numbers: 1e39 and -1e39 lie past float's largest value (about 3.4e38), and
// the 400-digit number lies past even a double's.
TEST(frmMainNumberBoxes, ANumberBeyondWhatTheBoxHoldsIsRefusedByNameAndNothingIsKept) {
    // A 1 followed by 399 zeros: 10^399, 400 characters long.
    const QString digits400 = QStringLiteral("1") + QString(399, QLatin1Char('0'));
    const std::vector<Row> rows = {
        byName("mnuToolsToolGeom", "frmToolChest", "Tool #1 Radius", "txtRadius_0", "cmdAccept",
               "cmdCancel"),
        byName("mnuToolsToolGeom", "frmToolChest", "Tool #1 X-Offset", "txtXOffset_0", "cmdAccept",
               "cmdCancel"),
        byName("mnuToolsToolGeom", "frmToolChest", "Tool #1 Z-Offset", "txtZOffset_0", "cmdAccept",
               "cmdCancel"),
        {"mnuViewGrid", "frmGridMenu", QStringLiteral("Minor Grid"),
         [](QWidget* w) {
             // The user grid option is clicked before the box is handed back, so Accept reads the
             // grid boxes under that option.
             auto* grid = qobject_cast<frmGridMenu*>(w);
             grid->optUserGrid->click();
             return grid->txtMinorGrid;
         },
         [](QWidget* w) { qobject_cast<frmGridMenu*>(w)->cmdAccept->click(); }, nullptr},
        {"mnuViewGrid", "frmGridMenu", QStringLiteral("Major Grid"),
         [](QWidget* w) {
             auto* grid = qobject_cast<frmGridMenu*>(w);
             grid->optUserGrid->click();
             return grid->txtMajorGrid;
         },
         [](QWidget* w) { qobject_cast<frmGridMenu*>(w)->cmdAccept->click(); }, nullptr},
        byName("mnuOptBlankSize", "frmBlankSize", "Length (Z-axis)", "txtZ", "cmdApply",
               "cmdCancel"),
        byName("mnuOptBlankSize", "frmBlankSize", "Diameter (X-axis)", "txtX", "cmdApply",
               "cmdCancel"),
        byName("mnuOptBlankSize", "frmBlankSize", "Inside Diameter", "txtIdmr", "cmdApply",
               "cmdCancel"),
        byName("mnuToolsStrtPos", "frmToolStart", "X-Position", "txtXstart", "cmdAccept",
               "cmdCancel"),
        byName("mnuToolsStrtPos", "frmToolStart", "Z-Position", "txtZstart", "cmdAccept",
               "cmdCancel"),
        byName("mnuCtrlSetNewPos", "frmNewToolPos", "X-Position", "txtNewToolXPos", "cmdAccept",
               "cmdCancel"),
        byName("mnuCtrlSetNewPos", "frmNewToolPos", "Z-Position", "txtNewToolZPos", "cmdAccept",
               "cmdCancel"),
        byName("cmdMoveTool", "frmMove2Point", "X", "txtXdist", "cmdAccept", "cmdCancel"),
        byName("cmdMoveTool", "frmMove2Point", "Z", "txtZdist", "cmdAccept", "cmdCancel"),
        {"cmdMoveTool", "frmMove2Point", QStringLiteral("FeedRate"),
         [](QWidget* w) {
             auto* move = qobject_cast<frmMove2Point*>(w);
             // The feed option is clicked first, so the feedrate box is the one the move uses.
             move->optM2P_Feed->click();
             return move->txtM2P_feedrate;
         },
         [](QWidget* w) { click(w, "cmdAccept"); }, "cmdCancel"},
        {"mnuCtrlJog", "rx720Jog", QStringLiteral("Jog Distance 1"),
         [](QWidget* w) {
             // Measured distance 1 is chosen, so the X+ press jogs by the typed distance.
             qobject_cast<rx720Jog*>(w)->optMM[1]->setChecked(true);
             return box(w, "txtMeasuredMove1");
         },
         jogXPlus, "cmdExit"},
        {"mnuCtrlJog", "rx720Jog", QStringLiteral("Feed Rate"),
         [](QWidget* w) {
             auto* jog = qobject_cast<rx720Jog*>(w);
             // Free form and the feed option make the typed feed rate the one the jog uses.
             jog->optFreeForm->setChecked(true);
             named<QRadioButton>(w, "optM2P_Feed")->click();
             return box(w, "txtM2P_feedrate");
         },
         jogXPlus, "cmdExit"},
        byName("mnuOptMachParam", "machParam", "X Lead Screw Pitch", "txtXLSP", "cmdGlobalApply",
               "cmdGlobalCancel"),
        {"mnuOptMachParam", "machParam", QStringLiteral("Max Unramped"),
         [](QWidget* w) { return box(w, "txtMU"); }, [](QWidget* w) { click(w, "cmdGlobalApply"); },
         "cmdGlobalCancel", true},
    };
    // One window serves every row, so state carries over; each pass takes its own snapshot before
    // typing.
    BoxesWindow r;
    for (const Row& row : rows) {
        for (const QString& typed : {QStringLiteral("1e39"), QStringLiteral("-1e39"), digits400}) {
            // Only the first 12 characters go into the trace, which keeps the 400-digit case
            // readable.
            SCOPED_TRACE(row.field.toStdString() + " in " + row.window + ": " +
                         typed.left(12).toStdString());
            // Boxes and the command log are cleared, so the counts below concern this pass alone.
            r.prompts.boxes.clear();
            r.clearLog();
            const QString before = r.kept();
            bool shown = false, stayed = false, held = true;
            // Armed before the trigger below; it drives the dialog once that dialog opens modally.
            onModal<QWidget>([&](QWidget* dialog) {
                shown = dialog->objectName() == QLatin1String(row.window);
                // Another window first means the flow went wrong: it is closed, shown stays false,
                // and the assertion after the trigger stops the test.
                if (!shown) {
                    ADD_FAILURE() << dialog->objectName().toStdString() << " came first";
                    dialog->close();
                    return;
                }
                // The dialog is made active so the key clicks below reach its box.
                QApplication::setActiveWindow(dialog);
                QLineEdit* edit = row.box(dialog);
                ASSERT_NE(edit, nullptr);
                edit->setFocus();
                // Selecting all lets the typed number replace whatever the box held.
                edit->selectAll();
                QTest::keyClicks(edit, typed);
                // The jog window takes letters as its own keys: there the number is pasted.
                if (edit->text() != typed)
                    edit->setText(typed);
                // A box of a few characters cannot take the long number at all.
                held = edit->text() == typed;
                // A cut number is never pressed; the dialog is left unchanged, and stayed is set
                // so only the cut itself is judged below.
                if (!held) {
                    stayed = true;
                    if (row.close)
                        click(dialog, row.close);
                    else
                        dialog->close();
                    return;
                }
                // A refusal must leave the dialog open; closing means the value was taken.
                row.press(dialog);
                stayed = dialog->isVisible();
                if (!stayed)
                    return;
                // After the refusal the dialog is left by its cancel button or closed, so nothing
                // is kept on the way out.
                if (row.close)
                    click(dialog, row.close);
                else
                    dialog->close();
            });
            r.action(row.opens)->trigger();
            ASSERT_TRUE(shown);
            EXPECT_TRUE(stayed);
            if (!held) {
                // Only the 400-digit number may be too long for a box; the shorter numbers must
                // always fit.
                EXPECT_EQ(typed, digits400);
                EXPECT_EQ(r.kept(), before);
                continue;
            }
            // The float text names the range as ±3.402823E+38, float's largest value at seven
            // digits.
            const QString refusal =
                row.whole ? row.field + QStringLiteral(": \"") + typed +
                                QStringLiteral("\" is too large. Enter a whole number from "
                                               "-2147483648 to 2147483647.")
                          : row.field + QStringLiteral(" is too large to compute with: it must "
                                                       "lie between -3.402823E+38 and "
                                                       "3.402823E+38.");
            QStringList texts, shortened;
            // Texts are also cut to 160 characters for the failure message, since a refusal may
            // quote the 400 digits.
            for (const auto& b : r.prompts.boxes) {
                texts << b.text;
                shortened << b.text.left(160);
            }
            // Exactly one matching box: none means no refusal, two means the refusal was repeated.
            EXPECT_EQ(texts.count(refusal), 1) << shortened.join('|').toStdString();
            EXPECT_EQ(r.kept(), before);
            EXPECT_TRUE(r.movesSent().isEmpty()) << squeezed(r.movesSent()).toStdString();
        }
    }
}

// Set New Position with a number single precision holds but the axis's step counter does not:
// refused by name with the range the counter holds, the counters left alone and nothing sent.
// The largest position the box names is taken and loaded whole.
TEST(frmMainNumberBoxes, SetNewPositionBeyondTheStepCounterIsRefusedWithItsRange) {
    BoxesWindow r;
    const struct {
        const char* box;
        const char* field;
        const char* axis;
        // 0 picks the X counter and mxpos, 1 the Z counter and mzpos.
        int counter; // index of the board's counter
    } axes[] = {{"txtNewToolXPos", "X-Position", "X", 0}, {"txtNewToolZPos", "Z-Position", "Z", 1}};
    for (const auto& a : axes) {
        // Each number is held by single precision, so any refusal comes from the step counter's
        // range, not the float's.
        for (const QString& typed :
             {QStringLiteral("1000000"), QStringLiteral("-1000000"), QStringLiteral("1e20")}) {
            SCOPED_TRACE(std::string(a.field) + ": " + typed.toStdString());
            r.prompts.boxes.clear();
            r.clearLog();
            const QString before = r.kept();
            bool stayed = false;
            QString bound;
            onModal<QWidget>([&](QWidget* dialog) {
                ASSERT_EQ(dialog->objectName(), QStringLiteral("frmNewToolPos"));
                QApplication::setActiveWindow(dialog);
                QLineEdit* edit = box(dialog, a.box);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, typed);
                click(dialog, "cmdAccept");
                stayed = dialog->isVisible();
                // The refused box has the focus, its text selected for the next try.
                EXPECT_TRUE(edit->hasFocus());
                EXPECT_EQ(edit->selectedText(), typed);
                // Exactly one box: the counter refusal, with no second message behind it.
                ASSERT_EQ(r.prompts.boxes.size(), 1u);
                const QString text = r.prompts.boxes.front().text;
                const QString start = QLatin1String(a.field) +
                                      QStringLiteral(" lies beyond what the ") +
                                      QLatin1String(a.axis) +
                                      QStringLiteral(" step counter holds: it must lie between -");
                EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
                // The start ends with "-", so the first word after it is the bound without its
                // sign: for "between -N and N." it yields N.
                bound = text.mid(start.size()).section(QLatin1Char(' '), 0, 0);
                // Cancel only if the dialog is still open; otherwise the value was taken, which
                // the expectations after the trigger report.
                if (stayed)
                    click(dialog, "cmdCancel");
            });
            r.action("mnuCtrlSetNewPos")->trigger();
            EXPECT_TRUE(stayed);
            EXPECT_EQ(r.kept(), before);
            EXPECT_TRUE(r.movesSent().isEmpty()) << squeezed(r.movesSent()).toStdString();

            // The bound named is one the counter holds: loaded, the counter reads it in steps.
            bool taken = false;
            onModal<QWidget>([&](QWidget* dialog) {
                QLineEdit* edit = box(dialog, a.box);
                // The second pass loads the positive bound read from the refusal, typed as its
                // exact text.
                edit->setText(bound);
                click(dialog, "cmdAccept");
                taken = !dialog->isVisible();
                if (!taken)
                    click(dialog, "cmdCancel");
            });
            r.action("mnuCtrlSetNewPos")->trigger();
            EXPECT_TRUE(taken) << bound.toStdString();
            const float stored = a.counter == 0 ? r.state.Machine.mxpos : r.state.Machine.mzpos;
            // The stored position must equal the bound read as a float, so the bound was taken
            // unchanged.
            EXPECT_FLOAT_EQ(stored, float(bound.toDouble()));
            // A count above 2.1e9 puts the bound next to the 32-bit limit of 2147483647: the range
            // named is the one the counter really holds, not one far inside it.
            EXPECT_GT(std::abs(double(r.counters()[size_t(a.counter)])), 2.1e9);
        }
    }
}

// Move To Point with a point single precision holds but the axis's step counter does not, typed
// as the point itself or as a distance from where the tool stands: refused by name with the
// range the counter holds, and nothing moves. A point within the range is still taken.
TEST(frmMainNumberBoxes, MoveToPointBeyondTheStepCounterIsRefusedWithItsRange) {
    BoxesWindow r;
    const struct {
        const char* box;
        const char* axis;
        // true clicks optAbsolute and types a point; false clicks optRelative and types a distance
        // from where the tool stands.
        bool absolute;
        const char* typed;
    } cases[] = {{"txtXdist", "X", true, "1000000"},
                 {"txtZdist", "Z", true, "-1e20"},
                 {"txtXdist", "X", false, "-1000000"},
                 {"txtZdist", "Z", false, "1e20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + (c.absolute ? " absolute: " : " relative: ") + c.typed);
        r.prompts.boxes.clear();
        r.clearLog();
        const QString before = r.kept();
        bool stayed = false;
        onModal<frmMove2Point>([&](frmMove2Point* dialog) {
            QApplication::setActiveWindow(dialog);
            (c.absolute ? dialog->optAbsolute : dialog->optRelative)->click();
            QLineEdit* edit = box(dialog, c.box);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1String(c.typed));
            click(dialog, "cmdAccept");
            stayed = dialog->isVisible();
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(edit->selectedText(), QLatin1String(c.typed));
            ASSERT_EQ(r.prompts.boxes.size(), 1u);
            const QString text = r.prompts.boxes.front().text;
            // Read while the dialog is open; the refusal names it with four decimals, so a tool at
            // 0.25 reads "X from where the tool stands (0.2500)".
            const float stands = c.axis[0] == 'X' ? r.state.Machine.mxpos : r.state.Machine.mzpos;
            const QString field =
                c.absolute
                    ? QString(QLatin1String(c.axis))
                    : QLatin1String(c.axis) + QStringLiteral(" from where the tool stands (") +
                          QString::number(double(stands), 'f', 4) + QLatin1Char(')');
            EXPECT_TRUE(text.startsWith(field + QStringLiteral(" lies beyond what the ") +
                                        QLatin1String(c.axis) +
                                        QStringLiteral(" step counter holds: it must lie "
                                                       "between -")))
                << text.toStdString();
            // Cancel always follows, so the next case opens a fresh dialog.
            click(dialog, "cmdCancel");
        });
        r.action("cmdMoveTool")->trigger();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(r.kept(), before);
        EXPECT_TRUE(r.movesSent().isEmpty()) << squeezed(r.movesSent()).toStdString();
    }
    // Within the range the point is taken and the tool moves to it.
    r.prompts.boxes.clear();
    r.clearLog();
    bool moved = false;
    onModal<frmMove2Point>([&](frmMove2Point* dialog) {
        dialog->optAbsolute->click();
        box(dialog, "txtXdist")->setText(QStringLiteral("0.25"));
        click(dialog, "cmdAccept");
        // Read inside the handler, after Accept and before Cancel, so the move's effect is seen
        // while the dialog is still open.
        moved = std::abs(r.state.Machine.mxpos - 0.25f) < 1e-4f;
        click(dialog, "cmdCancel");
    });
    r.action("cmdMoveTool")->trigger();
    EXPECT_TRUE(moved) << r.state.Machine.mxpos;
    // No box may come with a point inside the range.
    EXPECT_TRUE(r.prompts.boxes.empty());
}
