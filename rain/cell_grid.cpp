// The process-wide cell grid.
#include "rain/cell_grid.h"

CellGrid cellGrid;

void ResetCellGrid() { cellGrid = CellGrid{}; }
