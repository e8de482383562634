// The cell-difference encoder of the terminal front end.
#include "platform/terminal/terminal_screen.h"

#include <cstring>

namespace terminal {

namespace {

constexpr std::size_t kNever = 1u << 20;  // the cost of a move the terminal does not take
// What a terminal such as tmux spends beyond the bytes, in bytes: on parsing an escape
// sequence, and on storing a character in a cell.
constexpr std::size_t kSequence = 2;
constexpr std::size_t kCell = 1;
// Rewriting more cells than this never costs less than the longest relative move.
constexpr int kMaxRewrite = 6;

std::size_t Digits(int value) {
    std::size_t n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

// ESC [ n X, the count left out when it is 1.
std::size_t CsiCost(int count) { return kSequence + (count == 1 ? 3 : 3 + Digits(count)); }

// ESC [ r ; c H, each number left out when it is 1.
std::size_t AbsoluteCost(int row, int column) {
    return kSequence + 3 + (row > 0 || column > 0 ? Digits(row + 1) : 0) +
           (column > 0 ? 1 + Digits(column + 1) : 0);
}

enum class Horizontal { Stay, Rewrite, Forward, Backspaces, Back, Return, ReturnForward, Column };

// Copies text with its closing zero, so to needs limit + 1 bytes. Null counts as empty. A text
// over the limit clears fits and leaves to untouched; fits is never set back to true, so one flag
// gathers many calls.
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
                           Moves moves, const char* clear) {
    Glyph newGlyphs[kGlyphs]{};
    Style newStyles[kStyles]{};
    bool fits = true;
    char newClear[kMaxStyleBytes + 1];
    const std::size_t clearLength = Copy(newClear, clear, kMaxStyleBytes, &fits);
    for (int g = 0; g < kGlyphs; ++g) {
        char text[kMaxGlyphBytes + 1];
        const std::size_t length = Copy(text, glyphs[g], kMaxGlyphBytes, &fits);
        std::memcpy(newGlyphs[g].text, text, length);
        newGlyphs[g].length = static_cast<std::uint8_t>(length);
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
    // Styles that look alike (fewer colours than bands) are one: a cell that changes only
    // between them changes nothing on the terminal.
    for (int s = 0; s < kStyles; ++s) {
        same_[s] = static_cast<std::uint8_t>(s);
        for (int t = 0; t < s; ++t) {
            if (std::strcmp(styles_[t].full, styles_[s].full) == 0) {
                same_[s] = static_cast<std::uint8_t>(t);
                break;
            }
        }
    }
    std::memcpy(clear_, newClear, sizeof clear_);
    clearLength_ = static_cast<std::uint8_t>(clearLength);
    moves_ = moves;
    for (std::uint16_t& cell : drawn_) {
        cell = kBlank;
    }
    Invalidate();
    return true;
}

void CellScreen::Resize(int columns, int rows) {
    columns_ = columns < 1 ? 1 : columns > kMaxColumns ? kMaxColumns : columns;
    rows_ = rows < 1 ? 1 : rows > kMaxRows ? kMaxRows : rows;
    // What lay outside is gone with the terminal's cells: grown back, they show black until
    // the core draws them.
    for (int r = 0; r < kMaxRows; ++r) {
        // Rows inside the grid are cleared from its right edge, rows below it from column 0: at 5
        // by 2, row 1 loses columns 5 to 511 and row 2 loses all.
        for (int c = r < rows_ ? columns_ : 0; c < kMaxColumns; ++c) {
            drawn_[r * kMaxColumns + c] = kBlank;
        }
    }
    Invalidate();
}

void CellScreen::Put(int column, int row, int glyph, int style) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_ || glyph < 0 ||
        glyph >= kGlyphs || style < 0 || style >= kStyles) {
        return;
    }
    drawn_[row * kMaxColumns + column] = static_cast<std::uint16_t>(glyph | same_[style] << 8);
}

void CellScreen::Blank(int column, int row) {
    if (column >= 0 && column < columns_ && row >= 0 && row < rows_) {
        drawn_[row * kMaxColumns + column] = kBlank;
    }
}

// drawn_ is kept, as the repaint is made from it. The unknown cursor forces an absolute move
// first, and the unknown style a full selection before the first character.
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

void CellScreen::AppendRepeated(char byte, int count) {
    for (int i = 0; i < count; ++i) {
        Append(&byte, 1);
    }
}

void CellScreen::AppendNumber(int value) {
    char digits[12];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[12];
    for (std::size_t i = 0; i < n; ++i) {
        text[i] = digits[n - 1 - i];
    }
    Append(text, n);
}

void CellScreen::AppendMove(int count, char final) {
    Append("\x1b[", 2);
    if (count != 1) {
        AppendNumber(count);
    }
    Append(&final, 1);
}

// What rewriting the unchanged cells from..to-1 of a row would cost in the current style, or
// kNever when one of them needs another style or the cost passes the limit.
std::size_t CellScreen::GapCost(const std::uint16_t* shown, int from, int to,
                                std::size_t limit) const {
    if (to - from > kMaxRewrite) {
        return kNever;
    }
    std::size_t bytes = 0;
    for (int c = from; c < to && bytes < limit; ++c) {
        const std::uint16_t cell = shown[c];
        if (cell == kBlank) {
            bytes += 1 + kCell;
        } else if ((cell >> 8) == style_) {
            bytes += glyphs_[cell & 0xFF].length + kCell;
        } else {
            return kNever;
        }
    }
    return bytes < limit ? bytes : kNever;
}

void CellScreen::MoveTo(int row, int column) {
    if (cursorRow_ == row && cursorColumn_ == column) {
        return;
    }
    std::size_t best = AbsoluteCost(row, column);
    bool relative = false;
    int down = 0;
    bool lineFeeds = false;
    Horizontal horizontal = Horizontal::Stay;
    if (cursorRow_ >= 0) {
        // Down by line feeds or CSI n B, up by CSI n A; the column stays.
        down = row - cursorRow_;
        std::size_t vertical = 0;
        if (down > 0) {
            const std::size_t feeds = static_cast<std::size_t>(down);
            const std::size_t csi = moves_.down ? CsiCost(down) : kNever;
            lineFeeds = feeds <= csi;
            vertical = lineFeeds ? feeds : csi;
        } else if (down < 0) {
            vertical = moves_.up ? CsiCost(-down) : kNever;
        }
        const int shift = column - cursorColumn_;
        std::size_t across = 0;
        const auto consider = [&across, &horizontal](std::size_t cost, Horizontal kind) {
            if (cost < across) {
                across = cost;
                horizontal = kind;
            }
        };
        if (shift != 0 && vertical < best) {
            across = kNever;
            if (shift > 0) {
                consider(moves_.forward ? CsiCost(shift) : kNever, Horizontal::Forward);
                // The cells in between on the target row, whichever row the cursor left.
                consider(GapCost(shown_ + row * kMaxColumns, cursorColumn_, column, across),
                         Horizontal::Rewrite);
            } else {
                consider(static_cast<std::size_t>(-shift), Horizontal::Backspaces);
                consider(moves_.back ? CsiCost(-shift) : kNever, Horizontal::Back);
            }
            consider(column == 0 ? 1 : kNever, Horizontal::Return);
            consider(moves_.forward && column > 0 ? 1 + CsiCost(column) : kNever,
                     Horizontal::ReturnForward);
            consider(moves_.column ? CsiCost(column + 1) : kNever, Horizontal::Column);
        }
        if (vertical + across < best) {
            relative = true;
        }
    }
    if (!relative) {
        Append("\x1b[", 2);
        if (row > 0 || column > 0) {
            AppendNumber(row + 1);
            if (column > 0) {
                Append(";", 1);
                AppendNumber(column + 1);
            }
        }
        Append("H", 1);
    } else {
        if (down > 0 && lineFeeds) {
            AppendRepeated('\n', down);  // output processing is off: the column stays
        } else if (down > 0) {
            AppendMove(down, 'B');
        } else if (down < 0) {
            AppendMove(-down, 'A');
        }
        const std::uint16_t* shown = shown_ + row * kMaxColumns;
        switch (horizontal) {
        case Horizontal::Stay:
            break;
        case Horizontal::Rewrite:
            for (int c = cursorColumn_; c < column; ++c) {
                const std::uint16_t cell = shown[c];
                if (cell == kBlank) {
                    Append(" ", 1);
                } else {
                    Append(glyphs_[cell & 0xFF].text, glyphs_[cell & 0xFF].length);
                }
            }
            break;
        case Horizontal::Forward:
            AppendMove(column - cursorColumn_, 'C');
            break;
        case Horizontal::Backspaces:
            AppendRepeated('\b', cursorColumn_ - column);
            break;
        case Horizontal::Back:
            AppendMove(cursorColumn_ - column, 'D');
            break;
        case Horizontal::Return:
            Append("\r", 1);
            break;
        case Horizontal::ReturnForward:
            Append("\r", 1);
            AppendMove(column, 'C');
            break;
        case Horizontal::Column:
            AppendMove(column + 1, 'G');
            break;
        }
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void CellScreen::SelectStyle(int style) {
    if (style_ == style) {
        return;
    }
    const Style& to = styles_[style];
    // The foreground alone is enough only from a known style of the same boldness; otherwise the
    // full sequence resets the attributes first.
    if (style_ >= 0 && styles_[style_].bold == to.bold) {
        Append(to.foreground, to.foregroundLength);
    } else {
        Append(to.full, to.fullLength);
    }
    style_ = style;
}

void CellScreen::WriteCell(int row, int column, std::uint16_t cell) {
    MoveTo(row, column);
    if (cell == kBlank) {
        // A blank shows the background, which every style sets alike.
        SelectStyle(style_ >= 0 ? style_ : 0);
        Append(" ", 1);
    } else {
        SelectStyle(cell >> 8);
        Append(glyphs_[cell & 0xFF].text, glyphs_[cell & 0xFF].length);
    }
    // Recorded at once, because later moves in the same frame read shown_ to price and rewrite
    // gaps.
    shown_[row * kMaxColumns + column] = cell;
    cursorColumn_ = column + 1;
    if (cursorColumn_ == columns_) {
        cursorRow_ = cursorColumn_ = -1;  // the last column leaves the cursor unsure
    }
}

std::size_t CellScreen::Encode() {
    length_ = 0;
    std::size_t count = 0;
    // A terminal that clears in the background colour is cleared in the styles' black, which
    // leaves only the glyphs to write.
    const bool cleared = repaint_ && clearLength_ > 0;
    if (cleared) {
        Append(styles_[0].full, styles_[0].fullLength);
        Append(clear_, clearLength_);
        style_ = 0;
        cursorRow_ = cursorColumn_ = 0;
    }
    for (int r = 0; r < rows_; ++r) {
        std::uint16_t* shown = shown_ + r * kMaxColumns;
        const std::uint16_t* drawn = drawn_ + r * kMaxColumns;
        if (repaint_) {
            for (int c = 0; c < columns_; ++c) {
                shown[c] = cleared ? kBlank : kUnknown;
            }
        } else if (std::memcmp(shown, drawn, sizeof *shown * static_cast<std::size_t>(columns_)) ==
                   0) {
            continue;
        }
        for (int c = 0; c < columns_; ++c) {
            if (drawn[c] != shown[c]) {
                changed_[count++] = static_cast<std::uint32_t>(r * kMaxColumns + c);
            }
        }
    }
    repaint_ = false;
    // Blanks first, in whatever style stands; then the standing style's cells, then the others.
    const auto key = [this](std::uint32_t at) {
        const std::uint16_t cell = drawn_[at];
        return cell == kBlank ? 0 : 1 + (cell >> 8);
    };
    std::size_t start[kStyles + 1] = {};
    for (std::size_t i = 0; i < count; ++i) {
        ++start[key(changed_[i])];
    }
    int order[kStyles + 1] = {0};
    int keys = 1;
    if (style_ >= 0) {
        order[keys++] = 1 + style_;
    }
    for (int k = 1; k <= kStyles; ++k) {
        if (k != 1 + style_) {
            order[keys++] = k;
        }
    }
    std::size_t next[kStyles + 1];
    std::size_t offset = 0;
    for (int i = 0; i < keys; ++i) {
        next[order[i]] = offset;
        offset += start[order[i]];
    }
    for (std::size_t i = 0; i < count; ++i) {
        byStyle_[next[key(changed_[i])]++] = changed_[i];
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t at = byStyle_[i];
        WriteCell(static_cast<int>(at / kMaxColumns), static_cast<int>(at % kMaxColumns),
                  drawn_[at]);
    }
    return length_;
}

}  // namespace terminal
