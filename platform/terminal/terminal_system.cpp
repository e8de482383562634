// Terminal part of platform/system.h: a screen as large as the largest grid the terminal front
// end draws. There is no pointer and no other saver window to find (linux_system.cpp has the
// rest).
#include "platform/system.h"
#include "platform/terminal/terminal_tty.h"
#include "platform/unix/cell_record.h"

namespace platform {

Size PrimaryScreenSize() {
    // The core fixes its grid from the screen: one cell more across than it shows, and as many
    // rows as it shows, so that the largest visible grid is the run's largest.
    int columns = 0;
    int rows = 0;
    terminal::LargestGrid(&columns, &rows);
    return Size{(columns + 1) * unixshared::kCell, rows * unixshared::kCell};
}

Point CursorPosition() { return Point{0, 0}; }

void MoveCursor(Point) {}

bool TopLevelWindowExists(const char*, const char*) { return false; }

void SetSaverRunning(bool) {}

}  // namespace platform
