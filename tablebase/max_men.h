// SPDX-License-Identifier: GPL-3.0-or-later
// The most men on the board (kings included) the tablebase floor answers
// for: the tables and their generator, the recognised draws, and the
// search's tablebase step all stop at this count.
#pragma once

constexpr int TablebaseMaxMen = 5;
