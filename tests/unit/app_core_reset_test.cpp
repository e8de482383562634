// The one way back to start-up state: every core global, changed, comes back as the process
// starts with it, so that no test depends on what another left.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core_reset.h"
#include "app/saver_window.h"
#include "app/startup.h"
#include "config/settings.h"
#include "message/message_canvas.h"
#include "message/message_cycle.h"
#include "message/text_canvas.h"
#include "rain/cell_grid.h"
#include "rain/rain_column.h"
#include "rain/random.h"
#include "render/glyph_sheet.h"
#include "tests/unit/core_test.h"

namespace {

class CoreResetTest : public CoreTest {};

TEST_F(CoreResetTest, EveryGlobalReturnsToItsStartUpState) {
    // Each marker below differs from the start-up value checked after ResetCore, so a field that
    // the reset skips fails its check. A marker equal to its default would prove nothing.
    instanceHandle = static_cast<platform::Module>(0x400000);
    settings.Density = 7;
    std::strcpy(settings.FontName, "Other");
    messageList.count = 3;
    cellGrid.maxColumns = 73;
    RainRandomStream().seeded = true;
    RevealRandomStream().state = 9;
    // Nothing here deletes this array or keeps another pointer to it, so giving it up is left to
    // ResetCore.
    rainColumns = new RainColumn[4];
    rainColumnCount = 4;
    glyphSheet.bitmap = static_cast<platform::Bitmap>(0x77);
    textCanvas.memoryContext = static_cast<platform::DrawContext>(0x66);
    messageCanvas.text[0] = 'X';
    // This cell lies far from the start of the mask, so a reset that clears only the first
    // elements is caught.
    messageCanvas.glyphMask[MessageCanvas::Cell(255, 255)] = 1;
    messageCanvas.revealMask[0] = 1;
    messageCycle.messageIndex = 2;
    saverInput.startCursorKnown = true;

    ResetCore();

    EXPECT_TRUE(platform::IsNone(instanceHandle));
    EXPECT_EQ(settings.Density, 32);
    EXPECT_STREQ(settings.FontName, "MS Sans Serif");
    EXPECT_EQ(messageList.count, 0);
    EXPECT_EQ(cellGrid.maxColumns, 0);
    EXPECT_FALSE(RainRandomStream().seeded);
    EXPECT_EQ(RevealRandomStream().state, 0);
    EXPECT_EQ(rainColumns, nullptr);
    EXPECT_EQ(rainColumnCount, 0);
    EXPECT_TRUE(platform::IsNone(glyphSheet.bitmap));
    EXPECT_TRUE(platform::IsNone(textCanvas.memoryContext));
    EXPECT_EQ(messageCanvas.text[0], '\0');
    EXPECT_EQ(messageCanvas.glyphMask[MessageCanvas::Cell(255, 255)], 0);
    EXPECT_EQ(messageCanvas.revealMask[0], 0);
    // The start value is -1, not 0, so filling the cycle with zero bytes would not pass as a
    // reset.
    EXPECT_EQ(messageCycle.messageIndex, -1);
    EXPECT_FALSE(saverInput.startCursorKnown);
}

TEST_F(CoreResetTest, SettingsStartAtTheirTableDefaults) {
    // The loop reads the settings as the fixture leaves them and reaches each field through its
    // table entry's member pointer. A changed default therefore needs no edit here, but it must
    // lie inside its own range.
    for (const NumericSetting* setting : kNumericSettings) {
        EXPECT_EQ(settings.*setting->field, setting->defaultValue) << setting->valueName;
        EXPECT_TRUE(InRange(*setting, setting->defaultValue)) << setting->valueName;
    }
}

}  // namespace
