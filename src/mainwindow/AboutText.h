#pragma once

#include <QString>

class CommandLayer;
struct ControllerLink;
struct MachineSettings;

// "Version 1.0.000": the revision with at least three digits, as every caption shows it (the
// splash, the about box, the main window).
QString versionCaption(int major, int minor, int revision);

// The driver library or firmware line of the about box. A plug-in card is asked for its driver
// version through the command layer; the RX720 board shows the firmware it reported when it was
// connected, if it ever was.
QString aboutDriverText(const MachineSettings& settings, ControllerLink& link,
                        CommandLayer& commands);
