// The core's start-up state, subsystem by subsystem.
#include "app/core_reset.h"

#include "app/saver_window.h"
#include "app/startup.h"
#include "config/config_mode.h"
#include "config/overrides.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/message_cycle.h"
#include "message/text_canvas.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"
#include "render/glyph_sheet.h"

// Returns the core to its initial state by calling each subsystem's own reset and assigning fresh
// values to instanceHandle and textCanvas; the assignment drops whatever textCanvas held, so a
// canvas from CreateTextCanvas has to go through ReleaseTextCanvas first.
void ResetCore() {
    instanceHandle = platform::Module{};
    ResetSettings();
    ResetSettingOverrides();
    ResetConfigMode();
    ResetCellGrid();
    ResetRandomStreams();
    ResetRainColumns();
    ResetGlyphSheet();
    textCanvas = TextCanvas{};
    ResetMessageCanvas();
    ResetMessageCycle();
    ResetSaverInput();
}
