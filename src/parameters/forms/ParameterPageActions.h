#pragma once

#include "parameters/forms/machParam.h"

class JogKeyAssigner;
class SpindleDriveDetection;

// The serial spindle page's "Get Settings" and "Write Default VFD Settings" run the drive
// detection, and the jog key page's assign buttons the key assignment; both show their results
// on the dialog that asked.
machParam::PageActions parameterPageActions(SpindleDriveDetection& detection,
                                            JogKeyAssigner& jogKeys);
