// The graph manager's start and end, and the restore of graphs: from their files after the
// display lost them, and of their surfaces.
#pragma once

namespace rt {

int InitGraphManager();
int EndGraphManager();
// null installs RestoreGraphsFromFiles.
void SetGraphRestoreCallback(int (*callback)());
int RestoreGraphs();
// RestoreGraphs when a restore brought stores back empty since the last refill; else 0.
int RefillRestoredGraphs();
int RestoreGraphsFromFiles();
int RestoreGraphSurfaces(int graph);
int RestoreAllGraphSurfaces();

}  // namespace rt
