// The terminal's cells: what the core last drew in each, what the terminal shows, and the
// encoder that turns the difference into the bytes of one write. The changed cells are written
// style by style (a colour change costs as much as several moves), each style's in reading
// order, every move the cheapest the terminal takes. Everything is sized for the largest grid at
// build time: a frame allocates nothing.
//
// "Cheapest" counts what the terminal spends parsing, not only bytes: an escape sequence costs
// a terminal such as tmux as much as several characters, a line feed or a backspace about one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/terminal/terminal_picture.h"

namespace terminal {

// The largest grid drawn; a larger terminal shows the rain in its top-left part.
constexpr int kMaxColumns = 512;
constexpr int kMaxRows = 256;
constexpr int kMaxStyleBytes = 48;  // one style's selection sequence
constexpr int kMaxGlyphBytes = 4;   // one glyph's character in UTF-8

// The relative cursor moves of ECMA-48 the terminal takes (its terminfo entry says so); absolute
// moves (CSI r ; c H), CR, LF (with output processing off) and BS are always taken.
struct Moves {
    bool forward = false;  // CSI n C
    bool back = false;     // CSI n D
    bool up = false;       // CSI n A
    bool down = false;     // CSI n B
    bool column = false;   // CSI n G
};

// How the terminal draws one style: the whole selection (attributes reset, bold, foreground,
// background) and, for a change between two styles of the same boldness, the foreground alone.
struct StyleSequences {
    const char* full;
    const char* foreground;
    bool bold;
};

class CellScreen {
public:
    // The glyphs' characters, the styles' sequences (copied) and the moves the terminal takes;
    // clear, when not empty, blanks every cell in the background of the style in force and
    // homes the cursor (a terminal that erases in the background colour), so that a repaint
    // writes only the glyphs. False, and nothing changed, when a text is longer than the
    // limits above.
    bool Configure(const char* const glyphs[kGlyphs], const StyleSequences styles[kStyles],
                   Moves moves, const char* clear = "");

    // The terminal's size in characters, kept within 1..kMaxColumns and 1..kMaxRows. What the
    // terminal shows is unknown afterwards: the next Encode paints every cell.
    void Resize(int columns, int rows);
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

    // What the core draws into a cell; cells outside the size are ignored.
    void Put(int column, int row, int glyph, int style);
    void Blank(int column, int row);

    // The terminal's cells and attributes are unknown (at the start, after a resize): the next
    // Encode clears the terminal or paints every cell.
    void Invalidate();

    // Encodes every cell whose drawing differs from what the terminal shows, and takes it as
    // shown. The bytes stay valid until the next call; an empty result needs no write.
    std::size_t Encode();
    const char* Output() const { return out_; }

    // The glyph or blank the core last drew at a cell, for tests: -1 for a blank,
    // else glyph + 32 * style, the style the first of those that look alike.
    int DrawnAt(int column, int row) const;

private:
    static constexpr std::uint16_t kBlank = 0xFFFF;
    static constexpr std::uint16_t kUnknown = 0xFFFE;
    static constexpr std::size_t kCellBytes = 64;  // a move, a full style and a glyph
    static constexpr std::size_t kOutputBytes =
        static_cast<std::size_t>(kMaxColumns) * kMaxRows * kCellBytes;

    struct Style {
        char full[kMaxStyleBytes + 1];
        char foreground[kMaxStyleBytes + 1];
        std::uint8_t fullLength;
        std::uint8_t foregroundLength;
        bool bold;
    };
    struct Glyph {
        char text[kMaxGlyphBytes];
        std::uint8_t length;
    };

    void MoveTo(int row, int column);
    void SelectStyle(int style);
    void WriteCell(int row, int column, std::uint16_t cell);
    void Append(const char* text, std::size_t length);
    void AppendRepeated(char byte, int count);
    void AppendNumber(int value);
    void AppendMove(int count, char final);
    std::size_t GapCost(const std::uint16_t* shown, int from, int to, std::size_t limit) const;

    Glyph glyphs_[kGlyphs]{};
    Style styles_[kStyles]{};
    std::uint8_t same_[kStyles]{};  // the first style that looks as each does
    Moves moves_;
    char clear_[kMaxStyleBytes + 1]{};
    std::uint8_t clearLength_ = 0;
    int columns_ = 1;
    int rows_ = 1;
    bool repaint_ = true;
    // Where the terminal's cursor stands, -1 when unknown (at the start, after the last column).
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    int style_ = -1;  // the terminal's attributes are one of ours, -1 when unknown
    std::uint16_t drawn_[kMaxRows * kMaxColumns]{};
    std::uint16_t shown_[kMaxRows * kMaxColumns]{};
    // This frame's changed cells (row * kMaxColumns + column), in reading order, then sorted by
    // style (blanks first) into byStyle_.
    std::uint32_t changed_[kMaxRows * kMaxColumns]{};
    std::uint32_t byStyle_[kMaxRows * kMaxColumns]{};
    char out_[kOutputBytes]{};
    std::size_t length_ = 0;
};

}  // namespace terminal
