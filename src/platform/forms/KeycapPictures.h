#pragma once

#include <QPixmap>

// The keycap pictures of the jog keys, one per set-1 scan code; picture 1 is a blank keycap and
// stands for a code without a key of its own.
QPixmap keycapPicture(int scanCode);
