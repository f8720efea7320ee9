/*
 * Defines the one EngineSettings that hasFlag and setFlag read and change.
 */
#include "common/settings.h"

EngineSettings settings;
