// Decisions of the configuration dialog, kept apart from its controls: what a command asks
// for, when a preview follows, what OK stores, and the trackbars.
#pragma once

#include <cstdint>

#include "config/settings.h"
#include "resources/resource.h"

// What a command message (notification code, control id) asks the dialog to do.
enum class DialogCommand {
    None,
    SelectionChanged,  // pick the selected face and preview
    Preview,
    Add,
    Clear,
    Ok,
    Cancel,
    AlwaysPreviewClicked,
    RandomizeClicked,
    BoldClicked,
    GlyphSizePicked,  // an item of the glyph-size list picked: preview at that size
    ColourPicked,     // an item of the colour list picked: a named colour, or the chooser
};

constexpr std::int32_t kSelectionChangeCode = 1;  // a combo box's selection changed
constexpr std::int32_t kEditChangeCode = 5;       // the user edited a combo box's edit field
constexpr std::int32_t kOkId = 1;
constexpr std::int32_t kCancelId = 2;

// The text buffer for the message edit field: 255 bytes and the NUL.
constexpr std::int32_t kEditTextCapacity = 256;

// One trackbar of the dialog: its tick step (0: the control's default of one tick per position)
// and the setting whose range it takes and whose field OK stores its position in.
struct TrackbarSpec {
    std::int32_t id;
    std::int32_t tickFrequency;
    const NumericSetting* setting;
};

// The four trackbars in the order OK reads them: rain speed, density, message speed, font size.
const TrackbarSpec* Trackbars();
constexpr std::int32_t kTrackbarCount = 4;

// The code is examined first: a selection change always acts (the glyph-size and colour lists'
// their own way), an edit change acts like it only with always-preview on; any other code acts
// by the control id.
DialogCommand DecodeCommand(std::int32_t notification, std::int32_t controlId,
                            std::int32_t alwaysPreview);

// The dialog procedure's result for a command: TRUE for Cancel, FALSE for everything else.
std::int32_t CommandResult(DialogCommand command);

// The Preview button is enabled exactly when always-preview is off.
bool PreviewButtonEnabled(std::int32_t alwaysPreview);

// A scroll notification previews when it comes from the font-size trackbar with always-preview on.
bool ScrollPreviews(std::int32_t controlId, std::int32_t alwaysPreview);

// A check box's state as a flag: checked (any non-zero state) gives 1.
std::int32_t FlagFromCheck(std::uint32_t state);

// Offset that centres a picture in a client extent; negative when the picture is larger.
std::int32_t CentredOffset(std::int32_t clientExtent, std::int32_t pictureExtent);

// A preview covers the whole grid: the visible extent becomes the maxima.
void UseWholeGrid();

// Takes a face picked from the list as FontName when it has at most 31 characters; a longer or
// empty name leaves FontName as it is.
void TakeFontName(const char* face);

// OK: stores each trackbar position in its field when it lies within the field's range.
void StoreTrackbarPositions(const std::int32_t (&positions)[kTrackbarCount]);

// OK: empties the message list before the list's texts are appended in list order.
void BeginMessageList();

// ---- the monitors, the glyphs' size and the rain's colour ----

// The glyph-size list: automatic, then 1 to 4 in steps of one half, each item's text the string
// IDS_GLYPH_SIZE_AUTOMATIC + item.
constexpr std::int32_t kGlyphSizeItems = 8;

// The item that shows a GlyphSize setting; automatic for a value no item has.
std::int32_t GlyphSizeItem(std::int32_t glyphSize);

// The GlyphSize setting of an item; automatic for -1 (no selection) or an index beyond the list.
std::int32_t GlyphSizeOfItem(std::int32_t item);

// The colour list: the named colours in the rain's order, then the user's own, each item's text
// the string IDS_RAIN_GREEN + item.
constexpr std::int32_t kCustomColourItem = 8;
constexpr std::int32_t kColourItems = kCustomColourItem + 1;

// The item that shows a colour: its named colour's, else the user's own.
std::int32_t ColourItem(std::int32_t colour);

// The named colour of an item; false for the user's own item and for no item.
bool NamedColourOfItem(std::int32_t item, std::int32_t* colour);

// A colour as the setting takes it: the three channels of a COLORREF, the top byte cleared.
std::int32_t PlainColour(std::int32_t colour);

// The preview shows the grid of the screen as the saver divides it at this cell size: its
// columns and rows become the visible extent, at most the maxima of the scale-1 grid, which the
// preview surface holds.
void UsePreviewGrid(std::int32_t cell);

// What OK stores besides the trackbars: each in its field when it is a value the field takes.
struct DisplayChoices {
    std::int32_t everyMonitor;
    std::int32_t showClock;
    std::int32_t glyphSize;
    std::int32_t rainColour;
};
void StoreDisplayChoices(const DisplayChoices& choices);

// OK: appends one list text to the message list; the list format cannot carry an empty text, so
// one is left out, and a longer text is shortened to its first 63 characters. Returns false
// once the list holds 16 texts, when further texts are dropped.
bool AppendMessage(const char* text);
