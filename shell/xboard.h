// The xboard protocol handler: one call per input line once xboard mode is
// chosen, given the lower-cased first word and the rest of the line. It only
// records requests (pending command, stop request, settings) or answers at once.
#pragma once

void xboardCommand(const char* word, char* rest);
