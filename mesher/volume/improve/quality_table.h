// The lines of the post-processing's report. They are written only when mesher output is on.
#pragma once

#include "mesher/entities/volume_smoothing.h"

namespace tessara::mesher {

enum class QualityLine { Before, After, AfterRepair };

void printQualityHeader();
void printQualityLine(QualityLine line, int iteration, const TetStatistics& statistics);

} // namespace tessara::mesher
