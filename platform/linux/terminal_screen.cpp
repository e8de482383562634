// The cell-difference encoder of the terminal front end.
#include "platform/linux/terminal_screen.h"

#include <cstring>

namespace terminal {

namespace {

// Turns a grid of cells into the bytes that bring a terminal from its last frame to the new one.
// Put and Blank only write to drawn_; Encode compares it with shown_, the record of what was sent,
// and emits cursor moves, styles and glyphs for the cells that differ. The cursor and style carry
// over between frames, with -1 for unknown. Invalidate discards that knowledge, so the next Encode
// sends the whole grid.
int Digits(int value) {
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

// A null text counts as empty. Text over the limit leaves the target untouched and clears fits,
// which is not set back to true here, so one flag can gather the result of many calls. The target
// needs limit + 1 bytes for the terminator.
std::size_t Copy(char* to, const char* text, std::size_t limit, bool* fits) {
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > limit) {
        *fits = false;
        return 0;
    }
    if (length > 0) {
        std::memcpy(to, text, length);
    }
    to[length] = 0;
    return length;
}

}  // namespace

bool CellScreen::Configure(const char* const glyphs[kGlyphs], const StyleSequences styles[kStyles],
                           bool forwardMoves, bool columnMoves) {
    // Everything is built in locals first, so a refused table leaves the current glyphs and styles
    // in use.
    Glyph newGlyphs[kGlyphs]{};
    Style newStyles[kStyles]{};
    bool fits = true;
    for (int g = 0; g < kGlyphs; ++g) {
        char text[kMaxGlyphBytes + 1];
        const std::size_t length = Copy(text, glyphs[g], kMaxGlyphBytes, &fits);
        std::memcpy(newGlyphs[g].text, text, length);
        newGlyphs[g].length = static_cast<std::uint8_t>(length);
        // An empty glyph is refused because Encode counts one column for each glyph it sends.
        fits = fits && length > 0;
    }
    for (int s = 0; s < kStyles; ++s) {
        newStyles[s].fullLength = static_cast<std::uint8_t>(
            Copy(newStyles[s].full, styles[s].full, kMaxStyleBytes, &fits));
        newStyles[s].foregroundLength = static_cast<std::uint8_t>(
            Copy(newStyles[s].foreground, styles[s].foreground, kMaxStyleBytes, &fits));
        newStyles[s].bold = styles[s].bold;
    }
    if (!fits) {
        return false;
    }
    std::memcpy(glyphs_, newGlyphs, sizeof glyphs_);
    std::memcpy(styles_, newStyles, sizeof styles_);
    forwardMoves_ = forwardMoves;
    columnMoves_ = columnMoves;
    for (std::uint16_t& cell : drawn_) {
        cell = kBlank;
    }
    // New glyph bytes can stand behind the same cell values, which a comparison would not notice.
    Invalidate();
    return true;
}

void CellScreen::Resize(int columns, int rows) {
    columns_ = columns < 1 ? 1 : columns > kMaxColumns ? kMaxColumns : columns;
    rows_ = rows < 1 ? 1 : rows > kMaxRows ? kMaxRows : rows;
    Invalidate();
}

void CellScreen::Put(int column, int row, int glyph, int style) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_ || glyph < 0 ||
        glyph >= kGlyphs || style < 0 || style >= kStyles) {
        return;
    }
    // The style goes in the high byte and the glyph in the low one: glyph 5 in style 2 is 5 + 512
    // = 517.
    drawn_[row * kMaxColumns + column] = static_cast<std::uint16_t>(glyph | style << 8);
}

void CellScreen::Blank(int column, int row) {
    if (column >= 0 && column < columns_ && row >= 0 && row < rows_) {
        drawn_[row * kMaxColumns + column] = kBlank;
    }
}

void CellScreen::Invalidate() {
    repaint_ = true;
    cursorRow_ = cursorColumn_ = -1;
    style_ = -1;
}

int CellScreen::DrawnAt(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
        return -1;
    }
    const std::uint16_t cell = drawn_[row * kMaxColumns + column];
    // Numbers the glyphs in steps of 32 per style: 517 gives 5 + 32 * 2 = 69.
    return cell == kBlank ? -1 : (cell & 0xFF) + 32 * (cell >> 8);
}

void CellScreen::Append(const char* text, std::size_t length) {
    // The buffer holds a worst-case frame of the largest grid; the check only keeps it so.
    if (length > kOutputBytes - length_) {
        return;
    }
    std::memcpy(out_ + length_, text, length);
    length_ += length;
}

void CellScreen::AppendNumber(int value) {
    // Digits come out lowest first, 120 as 0, 2, 1, and are turned round below; the do loop makes
    // 0 print one digit.
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[12];
    for (int i = 0; i < n; ++i) {
        text[i] = digits[n - 1 - i];
    }
    Append(text, static_cast<std::size_t>(n));
}

// The bytes that rewriting the unchanged cells from..to-1 of a row would cost in the current
// style, or a large number when one of them needs another style.
std::size_t CellScreen::GapBytes(const std::uint16_t* shown, int from, int to) const {
    std::size_t bytes = 0;
    for (int c = from; c < to; ++c) {
        const std::uint16_t cell = shown[c];
        if (cell == kBlank) {
            bytes += 1;
        } else if ((cell >> 8) == style_) {
            bytes += glyphs_[cell & 0xFF].length;
        } else {
            return 1000;
        }
    }
    return bytes;
}

void CellScreen::MoveTo(int row, int column) {
    if (cursorRow_ == row && cursorColumn_ == column) {
        return;
    }
    const std::uint16_t* shown = shown_ + row * kMaxColumns;
    if (cursorRow_ == row && column > cursorColumn_ && style_ >= 0) {
        const int gap = column - cursorColumn_;
        // ESC [ C is 3 bytes and a count adds its digits: a gap of 12 costs 5.
        const std::size_t forward =
            forwardMoves_ ? (gap == 1 ? 3 : 3 + static_cast<std::size_t>(Digits(gap))) : 1000;
        const std::size_t rewrite = GapBytes(shown, cursorColumn_, column);
        // For a gap of 2 the move costs 4 bytes, so two blanks (2 bytes) are rewritten but two
        // 3-byte glyphs (6) are not. The test against 1000 rules out rewriting when neither way is
        // possible.
        if (rewrite <= forward && rewrite < 1000) {
            for (int c = cursorColumn_; c < column; ++c) {
                const std::uint16_t cell = shown[c];
                if (cell == kBlank) {
                    Append(" ", 1);
                } else {
                    Append(glyphs_[cell & 0xFF].text, glyphs_[cell & 0xFF].length);
                }
            }
        } else if (forwardMoves_) {
            Append("\x1b[", 2);
            if (gap > 1) {
                AppendNumber(gap);
            }
            Append("C", 1);
        } else {
            cursorRow_ = -1;
        }
        if (cursorRow_ == row) {
            cursorColumn_ = column;
            return;
        }
    }
    if (cursorRow_ == row && columnMoves_) {
        Append("\x1b[", 2);
        AppendNumber(column + 1);
        Append("G", 1);
    } else if (cursorRow_ >= 0 && row == cursorRow_ + 1 && column == 0) {
        // An unknown cursor has row -1, so without the test for cursorRow_ >= 0 it would pass for
        // the line above row 0.
        Append("\r\n", 2);  // never below the last row, so it never scrolls
    } else {
        Append("\x1b[", 2);
        // The terminal counts from 1 and takes a missing number as 1: row 0, column 0 is ESC [ H,
        // row 3, column 0 is ESC [ 4 H, and row 0, column 4 is ESC [ 1 ; 5 H.
        if (row > 0 || column > 0) {
            AppendNumber(row + 1);
        }
        if (column > 0) {
            Append(";", 1);
            AppendNumber(column + 1);
        }
        Append("H", 1);
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void CellScreen::SelectStyle(int style) {
    if (style_ == style) {
        return;
    }
    const Style& to = styles_[style];
    // The foreground sequence is enough only between styles of equal boldness; a change of bold,
    // or an unknown style, needs the full one.
    if (style_ >= 0 && styles_[style_].bold == to.bold) {
        Append(to.foreground, to.foregroundLength);
    } else {
        Append(to.full, to.fullLength);
    }
    style_ = style;
}

std::size_t CellScreen::Encode() {
    // Starts the buffer over, so the bytes of the last call must have been sent by now; shown_
    // already counts them as on the screen.
    length_ = 0;
    for (int r = 0; r < rows_; ++r) {
        std::uint16_t* shown = shown_ + r * kMaxColumns;
        const std::uint16_t* drawn = drawn_ + r * kMaxColumns;
        if (repaint_) {
            for (int c = 0; c < columns_; ++c) {
                shown[c] = kUnknown;
            }
        } else if (std::memcmp(shown, drawn, sizeof *shown * static_cast<std::size_t>(columns_)) ==
                   0) {
            continue;
        }
        for (int c = 0; c < columns_; ++c) {
            const std::uint16_t cell = drawn[c];
            if (cell == shown[c]) {
                continue;
            }
            MoveTo(r, c);
            if (cell == kBlank) {
                // A blank shows the background, which every style sets alike.
                SelectStyle(style_ >= 0 ? style_ : 0);
                Append(" ", 1);
            } else {
                SelectStyle(cell >> 8);
                Append(glyphs_[cell & 0xFF].text, glyphs_[cell & 0xFF].length);
            }
            shown[c] = cell;
            cursorColumn_ = c + 1;
            if (cursorColumn_ == columns_) {
                cursorRow_ = cursorColumn_ = -1;  // the last column leaves the cursor unsure
            }
        }
    }
    repaint_ = false;
    return length_;
}

}  // namespace terminal
