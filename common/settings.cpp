#include "common/settings.h"

EngineSettings settings;
int tablebaseMaxPieces = -1;
