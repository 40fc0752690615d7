/*
 * Writes the report of the post-processing to two places: the mesher's console, where there is
 * one, and its output stream. The heading and the lines under it are separate calls, and both
 * return at once when output is off.
 */
#include "mesher/volume/improve/quality_table.h"

#include "mesher/foundation/output.h"

namespace tessara::mesher {

void printQualityHeader() {
    if (!outputEnabled())
        return;
    for (const char* line :
         {"\n                      Post Processing ", "            previous                   current ",
          "      average      minimum      average      minimum ",
          "      -------      -------      -------      ------- "}) {
        if (TSConsole* console = mesherConsole())
            console->print("%s\n", line);
        mesherOutStream() << line << std::endl;
    }
}

void printQualityLine(QualityLine line, int iteration, const TetStatistics& statistics) {
    if (!outputEnabled())
        return;
    const char* when = line == QualityLine::Before ? " before" : line == QualityLine::After ? " after" : " after ";
    // Bound by position, so the order of the members of `TetStatistics` decides which number
    // appears under which label.
    const auto& [average, minimum, zeros] = statistics;
    if (TSConsole* console = mesherConsole())
        console->print("%s iteration:%d  avg: %f  min: %f  zeros: %d\n", when, iteration, average, minimum, zeros);
    mesherOutStream() << when << " iteration:" << iteration << " avg: " << average << " min: " << minimum << " zeros "
                      << zeros << std::endl;
}

} // namespace tessara::mesher
