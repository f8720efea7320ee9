// The memory report the engine prints after "xboard" or "uci", as each
// protocol shows it: bare lines with blank ones between the parts under
// xboard; under UCI every line an "info string" and no blank line, since a
// UCI front end takes no bare text.
#pragma once

#include <string>
#include <vector>

enum class ReportProtocol { Xboard, Uci };

inline std::vector<std::string> memoryReportLines(ReportProtocol protocol, int ttKb, int pawnKb, int tablebaseMb,
                                                  const std::string& status, int threads) {
    const bool uci = protocol == ReportProtocol::Uci;
    const std::string prefix = uci ? "info string " : "";
    const std::vector<std::string> lines = {"Memory Usage:",
                                            "    Transposition Table: " + std::to_string(ttKb) + " KB",
                                            "    Pawn Hash          : " + std::to_string(pawnKb) + " KB",
                                            "    Endgame Tablebase  : " + std::to_string(tablebaseMb) + " MB",
                                            "",
                                            "EGTB Status: " + status,
                                            "",
                                            "Threads: " + std::to_string(threads),
                                            ""};
    std::vector<std::string> shown;
    for (const std::string& line : lines)
        if (!line.empty())
            shown.push_back(prefix + line);
        else if (!uci)
            shown.push_back(line);
    return shown;
}
