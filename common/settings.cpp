#include "common/settings.h"

EngineSettings settings;
int analysisMode = 0;
