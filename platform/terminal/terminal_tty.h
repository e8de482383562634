// The terminal the saver runs in: what terminfo says it can do, its modes while the saver runs
// and their restoration, its size, the end signals, and the encoder's one write per frame.
#pragma once

#include <string>

#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_screen.h"

namespace terminal {

// What the saver uses of the terminal's terminfo description, read once at start-up.
struct Capabilities {
    int colours = 0;
    bool directColour = false;    // RGB or tmux's Tc: it takes 24-bit colours
    bool kernelConsole = false;   // its palette escape is the Linux console's own
    Moves moves;                  // cuf, cub, cuu, cud, hpa in ECMA-48's form
    bool ansiAddressing = false;  // cup is ECMA-48's CSI r ; c H
    bool mouse = false;           // it reports mouse buttons (kmous)
    // It clears in the background colour in force (bce; tmux does, though its description
    // does not say so).
    bool backgroundErase = false;
    std::string enterScreen, leaveScreen;  // smcup, rmcup: the alternate screen
    std::string hideCursor, showCursor;    // civis, cnorm
    std::string resetAttributes, bold;     // sgr0, bold
    std::string noWrap, wrap;              // rmam, smam
    std::string clear;
    std::string setForeground, setBackground;  // setaf, setab
};

// Reads the description of terminal type term (null: $TERM) for the terminal on fd. False with
// the reason when there is none: no such type, a hardcopy terminal, or no terminfo database.
bool ReadCapabilities(const char* term, int fd, Capabilities* caps, std::string* failure);

// The five styles' sequences for the depth and the sheet's band colours.
struct StyleSet {
    std::string full[kStyles];
    std::string foreground[kStyles];
    bool bold[kStyles]{};
};
StyleSet BuildStyles(const Capabilities& caps, ColourDepth depth, const Rgb bands[kStyles]);

// Configures the encoder for the terminal: the glyphs of the set, the styles, its moves and
// how it clears. False when the styles are too long for it.
bool ConfigureScreen(const Capabilities& caps, GlyphSet glyphs, const StyleSet& styles,
                     CellScreen* screen);

// What switches the terminal to the saver's screen: the alternate screen, the cursor hidden,
// no wrap, mouse reports where it has them, cleared. The encoder paints every cell next.
std::string EnterSequence(const Capabilities& caps, CellScreen* screen);

// ---- the running terminal (standard input and output) ----

// Blocks SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP and SIGCONT and opens the descriptor
// they arrive on instead; first thing at start-up, so that an end signal never kills the process.
// False on failure.
bool CatchTerminalSignals();

// Checks that standard input and output are a terminal, reads its description and the locale.
// False with the reason otherwise.
bool OpenTerminal(std::string* failure);

// The glyph set and colour depth chosen by OpenTerminal, and the band colours the glyph sheet
// gives (once the sheet is loaded; the encoder is configured then).
GlyphSet ChosenGlyphSet();
ColourDepth ChosenDepth();
void UseBandColours(const Rgb bands[kStyles]);

// Saves the terminal's modes, then switches to the alternate screen with the cursor hidden, no
// echo, no line editing or signal keys, no wrap, and mouse button reports where there are; the
// encoder paints every cell next. From the background it waits (stopped) for the foreground.
// False when the terminal refuses its modes: it is another job's, or gone. True when entered.
bool EnterSaverScreen();

// Gives the terminal back as it was; does nothing when it was not entered. Safe to call twice.
void LeaveSaverScreen();

// The terminal's size in characters; false when it cannot be read.
bool TerminalSize(int* columns, int* rows);

// The largest grid so far, fixed from the terminal's size when it is opened (within kMaxColumns
// x kMaxRows), as a screen fixes a saver's grid: the rain's start is spread over as many frames
// as the grid has columns, so a larger grid would start it sparser than on a screen that size.
void LargestGrid(int* columns, int* rows);

// A terminal of columns x rows beyond the largest grid makes that the largest; true when it grew.
bool GrowLargestGrid(int columns, int rows);

// The encoder for this terminal.
CellScreen& Screen();

// Writes the encoder's changes for this frame, in one write when the terminal takes it all.
// Never waits: what the terminal does not take now is sent later (FlushScreen again, or once
// PendingOutput is writable), and the changes of frames meanwhile wait in the encoder.
void FlushScreen();

// The descriptor to wait on for writing while part of a frame waits for the terminal; -1 when
// none does.
int PendingOutput();

}  // namespace terminal
