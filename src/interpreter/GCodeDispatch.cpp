/*
 * Routes a decoded line to its handler by its current G code. Motion codes and G92 go to
 * motionLine, G04 to dwellLine, and flow codes to the program-flow object. Mode codes set machine
 * or interpreter state fields directly. Codes 33 and 77 to 89 become the modal code and run as
 * canned cycles, and any other code does nothing. The handlers read the words the word reader
 * stored in the interpreter state, and they check the run state after each blocking step, so a
 * stop during a flush, move or wait ends the line.
 */
#include "interpreter/CannedCycles.h"
#include "interpreter/CircularMove.h"
#include "interpreter/DecoderMath.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/Dwell.h"
#include "interpreter/LineDecoder.h"
#include "interpreter/PathRecord.h"
#include "interpreter/Rehearsal.h"
#include "interpreter/WordReader.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/UnitConversion.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
} // namespace

void LineDecoder::dispatch() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    const int16_t g = s.CurrentGCode;
    switch (g) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 92:
        motionLine();
        return;
    case 4:
        dwellLine();
        return;
    case 25:
        p_.flow.DoSubCall();
        return;
    case 26:
        conditionalJump();
        return;
    case 27:
        p_.flow.DoBranch();
        return;
    case 60:
        // Buffered contour moves are sent out before contour mode is switched off, so none are
        // left waiting.
        flushContourBuffer();
        m.ContourActive = 0;
        return;
    case 64:
        m.ContourActive = -1;
        return;
    case 70:
        setUnits("I");
        return;
    case 71:
        setUnits("M");
        return;
    case 74:
        m.ArcCenterMode = 0;
        return;
    case 75:
        m.ArcCenterMode = 1;
        return;
    case 90:
    case 91:
        // G91 sets incremental mode (1) and G90 sets absolute mode (0); the status labels show the
        // change.
        m.IncrementalMode = g == 91 ? 1 : 0;
        p_.display.UpdateStatusLabels();
        return;
    case 95:
        p_.flow.ChainFile();
        return;
    case 96:
        // Switches constant surface speed on with a surface speed of 0.
        SetConstantSurfaceSpeed(s, 0);
        return;
    case 97:
        CancelConstantSurfaceSpeed(s);
        return;
    default:
        break;
    }
    if (g == 33 || (g >= 77 && g <= 89)) {
        // The modal code is set before the path record and the cycle, since both use it.
        s.ModalGCode = g;
        path_record::FromStartOnly(p_.run, m, s, g);
        p_.cycles.DoCycle();
    }
}

void LineDecoder::motionLine() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    const int16_t g = s.CurrentGCode;
    // Only G0 to G3 become modal here; G92 becomes modal below, once the flush has completed
    // without a stop.
    if (g <= 3)
        s.ModalGCode = g;
    p_.words.ReadVars();
    // An A, F, T, Q or L word alone moves nothing.
    if (!s.XWordPresent && !s.ZWordPresent && !s.IWordPresent && !s.KWordPresent && !s.RWordPresent)
        return;
    if (g == 92) {
        // The offsets are taken from where the tool stands: an open contour block's moves run
        // to their end first, as for every word that reads the position. A stop meanwhile
        // leaves the line undone, for Continue to carry out again.
        flushContourBuffer();
        if (!running())
            return;
        s.ModalGCode = 92;
        SetCoordinates();
    }
    // An abort request is consumed, reset to 0 before stopping, so it acts only once.
    if (run.AbortRequest != 0) {
        run.AbortRequest = 0;
        p_.stopper.StopProgram();
        return;
    }
    if (!running())
        return;
    p_.display.UpdateStatusLabels();
    if (g == 2 || g == 3) {
        // Events are pumped on both sides of the move, so the window stays responsive while
        // decoding.
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
        p_.arcs.CircularMove();
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    } else if (g <= 1) {
        // The target is taken from the program position before the path is recorded and the move
        // is sent.
        m.TargetX = m.ProgramX;
        m.TargetZ = m.ProgramZ;
        path_record::Straight(run, m, s, g);
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
        p_.moves.LinearMove();
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    }
    // A stop that came during the move also ends the program here.
    if (!running())
        p_.stopper.StopProgram();
}

void LineDecoder::dwellLine() {
    // Before a run's start line nothing waits.
    if (p_.run.rehearsing())
        return;
    flushContourBuffer();
    // Counters are read from the controller only when MachineMode is not 0, so the labels show
    // fresh positions before the wait.
    if (p_.machine.MachineMode != 0)
        p_.controller.ReadCounters();
    p_.display.UpdateStatusLabels();
    const double started = p_.clock.seconds();
    p_.dwell.Dwell(p_.state.a2);
    // The whole time spent in the dwell is added to the operator's wait time, including a wait cut
    // short.
    p_.run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - started);
}

void LineDecoder::setUnits(const char* units) {
    MachineSettings& set = p_.settings;
    // The previous units are kept before the change, so ConvertAll can convert from them to the
    // new ones.
    set.OldUnits = set.Units;
    set.Units = QLatin1String(units);
    p_.units.ConvertAll();
    p_.display.UpdateStatusLabels();
}

// G26: a jump on a controller input (I word) or on the value of the condition before the label.
void LineDecoder::conditionalJump() {
    InterpreterState& s = p_.state;
    p_.words.ReadVars();
    auto refuse = [this](const QString& text, MsgIcon icon) {
        p_.prompts.messageBox(text, MsgButtons::OkOnly, icon, kSystemMessage);
        p_.stopper.StopProgram();
    };

    if (s.IWordPresent && p_.run.rehearsing()) {
        rehearsal::refuse(p_.run, s, QStringLiteral("jumps on an input of the controller (G26 I)"));
        return;
    }
    if (s.IWordPresent) {
        const QString card = p_.settings.CardType.toUpper();
        const bool strobel = card == QLatin1String("STROBEL PLUS");
        const bool rx720 = isRx720Card(p_.settings.CardType);
        if (!strobel && !rx720) {
            refuse(QStringLiteral("Strobel Plus or RX720 required to use G26 with an I "
                                  "Parameter."),
                   MsgIcon::Exclamation);
            return;
        }
        // The input number is rounded half to even; the limit is 6 inputs on the STROBEL PLUS and
        // 8 on the RX720.
        const double n = roundHalfEven(s.IWord);
        if ((strobel && n > 6) || (rx720 && n > 8)) {
            refuse(QStringLiteral("Input number not valid!"), MsgIcon::None);
            return;
        }
        if (!running())
            return;
        // Sends the status request and reads its 'S' answer; the bit comes from the status array
        // on the STROBEL PLUS and from the parsed reply on the RX720.
        p_.commands.DriverSend(QStringLiteral("s"), true);
        p_.commands.DriverGet(QString(), QStringLiteral("S"), true, true);
        // A board given up before it answered decides no branch: the run is over.
        if (!p_.commands.answered())
            return;
        const double value = strobel ? static_cast<double>(p_.link.StatusArray[2])
                                     : ParseDecimal(p_.link.CommandResponse);
        // Tests bit n+7 of the value: for n=1 it checks value mod 512 ≥ 256, that is, bit 8.
        const bool set = std::fmod(value, std::pow(2.0, n + 8)) >= std::pow(2.0, n + 7);
        // The STROBEL PLUS reports its inputs active low.
        if (strobel ? !set : set)
            p_.flow.DoBranch();
        return;
    }

    const QString& a2 = s.a2;
    const qsizetype code = a2.indexOf(QLatin1String("G26"));
    const qsizetype label = a2.indexOf(QLatin1Char('#'));
    if (code >= 0 && label > code) {
        if (ParseDecimal(a2.mid(code + 3, label - code - 3)) != 0)
            p_.flow.DoBranch();
        return;
    }
    refuse(QStringLiteral("I Parameter or Conditional Expression missing!"), MsgIcon::Exclamation);
}
