/*
 * Carries out a timed wait for one program line. It reads the seconds from the line's D or F word,
 * then lets a MachineWait loop run until the time is up, the run stops or the drive check reports
 * a stop. Meanwhile it shows the elapsed time in status panel 2, and afterwards it puts back both
 * panel texts it found.
 */
#include "interpreter/Dwell.h"

#include "interpreter/DecoderPorts.h"
#include "interpreter/LineText.h"
#include "interpreter/WordReader.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "settings/Helpers.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

void DwellTimer::Dwell(const QString& line) {
    // Both panel texts are kept before anything is shown, so that any return after them can put
    // them back unchanged.
    const QString kept1 = status_.panelText(1);
    const QString kept2 = status_.panelText(2);
    const double start = clock_.seconds();

    int32_t at = words_.FindCodeChar(line, QLatin1Char('D'));
    // A result of 0 from FindCodeChar means the letter is missing, so F is only tried when no D
    // word is present.
    if (at == 0)
        at = words_.FindCodeChar(line, QLatin1Char('F'));
    if (at == 0)
        return;
    const double seconds = leadingNumber(QStringView(line).sliced(at));
    // Written as a negation so that a NaN also fails the range test; an out-of-range time waits
    // nothing and shows nothing.
    if (!(seconds >= 0.01 && seconds <= 999))
        return;

    SetStatusPanel(status_, 1, QStringLiteral("Waiting for dwell expiration!"));
    MachineWait(clock_, pump_, run_)
        .until(
            [&] {
                const double elapsed = clock_.seconds() - start;
                // Ends the wait once the time is up or the run is no longer running.
                if (!(elapsed < seconds) || !run_.running())
                    return true;
                // A drive that trips while the tool stands in the cut is found now, not once the
                // next feed went out.
                if (motion_ && !motion_->WatchDriveBetweenMoves())
                    return true;
                SetStatusPanel(status_, 2,
                               QStringLiteral("STATUS:  Dwell  ") +
                                   formatNumber(elapsed, u"##0.0") + QStringLiteral("  secs"));
                return false;
            },
            MachineWait::kNoTimeBound);
    SetStatusPanel(status_, 1, kept1);
    SetStatusPanel(status_, 2, kept2);
}
