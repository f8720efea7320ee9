// SPDX-License-Identifier: GPL-3.0-or-later
// The notice every program's --version ends with, in the form GNU programs
// print it; written once here so that the engine, the tools and the
// bitbase generator (built apart, from headers only) say the same words.
#pragma once

inline constexpr char CopyrightLine[] = "Copyright (C) 2026 the Zarn developers";

inline constexpr char LicenceNotice[] =
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";
