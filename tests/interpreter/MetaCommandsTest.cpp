#include "DecoderRig.h"
