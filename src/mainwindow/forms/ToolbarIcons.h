#pragma once

#include <QIcon>

// Pictures of the main toolbar's buttons, drawn at run time. Index as the toolbar counts its
// buttons (1 to 25); 0 asks for the stop picture of the start/stop button.
QIcon toolbarIcon(int index);
inline constexpr int kStopPicture = 0;
