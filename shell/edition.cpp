// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/edition.h"

#ifndef ZARN_EDITION
#error "ZARN_EDITION must be 31 or 30"
#endif

#if ZARN_EDITION == 31
// The extern on these const definitions gives them external linkage, which a namespace-scope const
// would otherwise lack in C++.
extern const int editionNumber = 31;
extern const char editionName[] = "Zarn 3.1";
#elif ZARN_EDITION == 30
extern const int editionNumber = 30;
extern const char editionName[] = "Zarn 3";
#else
#error "ZARN_EDITION must be 31 or 30"
#endif
