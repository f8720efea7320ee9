#include "common/settings.h"

EngineSettings settings;
int analysisMode = 0;
int tablebaseMaxPieces = -1;
