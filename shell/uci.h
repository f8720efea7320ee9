// The UCI protocol handler: one call per input line once UCI mode is chosen,
// given the lower-cased first word and the rest of the line. It only records
// requests (pending command, stop request, settings, clocks, the position
// text and its parked moves) or answers at once; the main loop and game
// control do the work and print "bestmove".
#pragma once

void uciCommand(const char* word, char* rest);
