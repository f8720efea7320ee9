// SPDX-License-Identifier: GPL-3.0-or-later
// The edition a program is built as: 31 for Zarn 3.1, 30 for the earlier
// Zarn 3. Fixed at build time (ZARN_EDITION); each program links one of the
// two edition objects.
#pragma once

extern const int editionNumber;
extern const char editionName[];  // the engine name before any suffix
