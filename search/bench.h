// The speed-index benchmark ("si"): four fixed positions searched to fixed
// depths from cleared tables, their times and node counts, and this
// machine's speed against reference figures of a Pentium 4 at 1.7 GHz.
#pragma once

// Searches the four positions and prints the results. `startNewGame` is the
// game controller's new game with cleared tables, run before each position.
// Leaves the game position and the time settings as the last search left
// them; the option word is restored.
void runBenchmark(void (*startNewGame)());
