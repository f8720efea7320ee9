// The UCI protocol handler: one call per input line once UCI mode is chosen,
// given the lower-cased first word and the rest of the line. It only records
// requests (pending command, stop request, settings) or answers at once.
#pragma once

void uciCommand(const char* word, char* rest);
