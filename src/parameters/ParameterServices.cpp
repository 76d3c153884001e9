/*
 * Forwards each request of the machine parameters dialog to one of three engine objects: opening
 * the controller card and the serial drives, and sending speed limits, go to the start-up; closing
 * the controller port and reading counters go to the controller services; closing the drives goes
 * to the spindle drives. No method keeps any state of its own.
 */
#include "parameters/ParameterServices.h"

#include "links/ControllerServices.h"
#include "links/LinkStartup.h"
#include "links/SpindleDrive.h"

// The driver type comes straight back from the start-up's InitControllerCard, which this dialog
// always calls with false as its third argument.
int16_t EngineParameterLinks::InitControllerCard(const QString& cardType, int16_t cardAddress) {
    return startup_.InitControllerCard(cardType, cardAddress, false);
}
void EngineParameterLinks::CloseControllerPort() {
    controller_.CloseControllerPort();
}
void EngineParameterLinks::ReadCounters() {
    controller_.ReadCounters();
}
void EngineParameterLinks::SendSpeedLimits() {
    startup_.SendSpeedLimits();
}
int32_t EngineParameterLinks::svInitComm(int32_t commPort, const QString& baud,
                                         const QString& parity) {
    return startup_.svInitComm(commPort, baud, parity);
}
void EngineParameterLinks::svStopAndClose() {
    drives_.svStopAndClose();
}
bool EngineParameterLinks::Teco7300_InitComm(int16_t commPort, const QString& baud,
                                             const QString& settings) {
    return startup_.Teco7300_InitComm(commPort, baud, settings);
}
void EngineParameterLinks::Teco7300_CloseComm() {
    drives_.Teco7300_CloseComm();
}
