// The terminal front end's pure pieces: the glyph and colour maps, the cell encoder (read back
// by a small terminal model), and what terminfo gives for known terminal types.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/terminal_tty.h"
#include "render/rain_colour.h"

namespace {

using terminal::CellScreen;
using terminal::ColourDepth;
using terminal::GlyphSet;
using terminal::kGlyphs;
using terminal::kStyles;
using terminal::Rgb;

// Walks through both glyph sets and then pins two table entries, because other tests in this file
// rely on glyph numbers mapping to fixed characters.
TEST(TerminalGlyphs, EachSetHasDistinctOneColumnCharacters) {
    // mbtowc and wcwidth decode by the LC_CTYPE locale; in the plain "C" locale the Katakana bytes
    // would not decode as characters.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (GlyphSet set : {GlyphSet::Katakana, GlyphSet::Ascii}) {
        std::set<std::string> seen;
        for (int g = 0; g < kGlyphs; ++g) {
            const char* text = terminal::GlyphText(set, g);
            wchar_t wide = 0;
            // mbtowc gives the bytes of one character, so equality with the whole length proves
            // that the text holds exactly one. Bad UTF-8 gives -1 and fails here as well.
            const int length = std::mbtowc(&wide, text, std::strlen(text));
            ASSERT_EQ(length, static_cast<int>(std::strlen(text))) << g;
            EXPECT_EQ(wcwidth(wide), 1) << g;
            EXPECT_NE(wide, L' ') << g;
            // Together with the width of one, which control characters do not have, this leaves
            // the printable ASCII characters.
            if (set == GlyphSet::Ascii) {
                EXPECT_LT(wide, 0x7F) << g;
            }
            seen.insert(text);
        }
        // A repeated character would collapse in the set and leave it smaller than kGlyphs.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kGlyphs));
    }
    // This is the half-width form of the letter, one column wide; the full-width form takes two
    // and would shift the rest of its row.
    EXPECT_STREQ(terminal::GlyphText(GlyphSet::Katakana, 7), "ｱ");
    EXPECT_STREQ(terminal::GlyphText(GlyphSet::Katakana, 0), "2");
    // The arguments are "the locale is UTF-8" and "this is the kernel's console", as OpenTerminal
    // passes them: Katakana needs the first without the second.
    EXPECT_EQ(terminal::ChooseGlyphSet(true, false), GlyphSet::Katakana);
    EXPECT_EQ(terminal::ChooseGlyphSet(false, false), GlyphSet::Ascii);
    EXPECT_EQ(terminal::ChooseGlyphSet(true, true), GlyphSet::Ascii);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_CTYPE, "C");
}

// ChooseDepth weighs COLORTERM against terminfo. The table pins its limits: 256 colours give the
// palette, 88 and 16 the sixteen colours, 8 the eight, and 2 none. A COLORTERM value counts
// whatever its case, but only when spelt as terminals spell it.
TEST(TerminalColours, DepthFollowsColortermAndTerminfo) {
    struct Case {
        const char* colorTerm;
        bool direct;  // terminfo's RGB or Tc
        int colours;
        // Whether terminfo has a sequence that sets the foreground; without one, even 8 colours
        // come to Mono.
        bool foreground;
        ColourDepth depth;
    };
    const Case cases[] = {
        {"truecolor", false, 256, true, ColourDepth::Direct},
        {"24bit", false, 8, true, ColourDepth::Direct},
        {"TrueColor", false, 256, true, ColourDepth::Direct},
        {"24BIT", false, 256, true, ColourDepth::Direct},
        {"truecolor", false, 0, false, ColourDepth::Mono},  // no colours at all: no 24-bit either
        {nullptr, true, 0, false, ColourDepth::Mono},
        {nullptr, true, 256, true, ColourDepth::Direct},
        {"", true, 8, true, ColourDepth::Direct},
        {"yes", false, 256, true, ColourDepth::Palette256},
        {"truecolour", false, 256, true, ColourDepth::Palette256},
        {nullptr, false, 256, true, ColourDepth::Palette256},
        {nullptr, false, 88, true, ColourDepth::Basic16},
        {nullptr, false, 16, true, ColourDepth::Basic16},
        {nullptr, false, 8, true, ColourDepth::Basic8},
        {nullptr, false, 8, false, ColourDepth::Mono},
        {nullptr, false, 2, true, ColourDepth::Mono},
        {nullptr, false, 0, false, ColourDepth::Mono},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal::ChooseDepth(c.colorTerm, c.direct, c.colours, c.foreground), c.depth)
            << (c.colorTerm != nullptr ? c.colorTerm : "unset") << " " << c.direct << " "
            << c.colours;
    }
}

// Runs each rain colour through the same tinting as the glyph sheet's table, then checks that the
// small palettes still show its hue at each of the four band brightnesses.
TEST(TerminalColours, EveryRainColourKeepsItsHueInEightAndSixteenColours) {
    // The sheet's band colours, dimmest to brightest, tinted as the sheet's table is.
    const Rgb sheetBands[4] = {{31, 65, 31}, {52, 109, 52}, {80, 163, 80}, {112, 204, 109}};
    // ANSI colour numbers: 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white. The last
    // two rain colours share magenta.
    const int hues[] = {2, 4, 1, 3, 7, 6, 5, 5};  // in the order of kRainColours
    // A rain colour added to kRainColours without a hue here stops the build instead of going
    // untested.
    static_assert(sizeof hues / sizeof hues[0] == sizeof kRainColours / sizeof kRainColours[0]);
    for (std::size_t n = 0; n < sizeof hues / sizeof hues[0]; ++n) {
        for (int b = 0; b < 4; ++b) {
            // Colour table entries run blue, green, red, spare byte, the reverse of Rgb.
            // TintColourTable changes the entry in place, and the next line turns the order back.
            std::uint8_t quad[4] = {sheetBands[b].blue, sheetBands[b].green, sheetBands[b].red, 0};
            TintColourTable(quad, 1, kRainColours[n].colour);
            const Rgb band{quad[2], quad[1], quad[0]};
            EXPECT_EQ(terminal::MapStyle(ColourDepth::Basic8, b, band).index, hues[n])
                << kRainColours[n].name << " band " << b;
            // With sixteen colours the two brighter bands move to the bright half, 8 further on:
            // green gives 2, 2, 10, 10 for bands 0 to 3.
            EXPECT_EQ(terminal::MapStyle(ColourDepth::Basic16, b, band).index,
                      hues[n] + (b >= 2 ? 8 : 0))
                << kRainColours[n].name << " band " << b;
        }
    }
    // Style 4, the brightest, comes out white rather than in its tint: a pinkish 255,200,200 is
    // bright white 15 and not bright red 9, and with eight colours a bluish one is 7.
    EXPECT_EQ(terminal::MapStyle(ColourDepth::Basic16, 4, Rgb{255, 200, 200}).index, 15);
    EXPECT_EQ(terminal::MapStyle(ColourDepth::Basic8, 4, Rgb{200, 200, 255}).index, 7);
}

TEST(TerminalColours, BandsMapToTheirDepth) {
    const Rgb band{80, 163, 80};
    // With direct colour the band goes through unchanged and no palette index is needed.
    const terminal::StyleColour direct = terminal::MapStyle(ColourDepth::Direct, 2, band);
    EXPECT_TRUE(direct.direct);
    EXPECT_EQ(direct.rgb.green, 163);
    EXPECT_FALSE(direct.bold);
    EXPECT_EQ(terminal::MapStyle(ColourDepth::Palette256, 2, band).index,
              terminal::Nearest256(band));
    // Bold only for the brightest bands where the palette is small.
    const bool bold8[kStyles] = {false, false, true, true, true};
    // With eight colours the bands of one hue share an index, so bold has to lift band 2 above
    // band 1. With sixteen, band 2 is already in the bright half, and bold waits for band 3.
    const bool bold16[kStyles] = {false, false, false, true, true};
    // Without colours, bold is the one thing in a StyleColour that can set bands apart.
    const bool boldMono[kStyles] = {false, false, false, true, true};
    for (int s = 0; s < kStyles; ++s) {
        EXPECT_EQ(terminal::MapStyle(ColourDepth::Basic8, s, band).bold, bold8[s]) << s;
        EXPECT_LT(terminal::MapStyle(ColourDepth::Basic8, s, band).index, 8) << s;
        EXPECT_EQ(terminal::MapStyle(ColourDepth::Basic16, s, band).bold, bold16[s]) << s;
        EXPECT_LT(terminal::MapStyle(ColourDepth::Basic16, s, band).index, 16) << s;
        EXPECT_EQ(terminal::MapStyle(ColourDepth::Mono, s, band).bold, boldMono[s]) << s;
        // An index of -1 means no colour at all: BuildStyles asks for a foreground sequence only
        // from 0 up.
        EXPECT_EQ(terminal::MapStyle(ColourDepth::Mono, s, band).index, -1) << s;
    }
    struct Case {
        Rgb colour;
        int index;
    };
    // The colour cube starts at 16 and counts 36 per red step, 6 per green and 1 per blue, with
    // levels 0, 95, 135, 175, 215 and 255. So 207,255,207 lies nearest steps 4, 5, 4: 16 + 144 +
    // 30 + 4 = 194. The greys from 232 rise by 10 from 8, which puts 128 at 244.
    const Case nearest[] = {
        {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{0, 255, 0}, 46},
        {{128, 128, 128}, 244}, {{31, 65, 31}, 22},     {{207, 255, 207}, 194},
    };
    for (const Case& c : nearest) {
        EXPECT_EQ(terminal::Nearest256(c.colour), c.index)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
    }
}

// A terminal's model for what the encoder writes: absolute, relative and column moves, CR, LF
// and BS, the test's style markers and characters, with the cursor held at the last column.
struct Model {
    int columns = 0;
    int rows = 0;
    // Row and column count from 0, while the sequences count from 1.
    int row = 0;
    int column = 0;
    // The number of the style marker read last, or -1 before the first one.
    int style = -1;
    // One entry per cell, row after row; a string because a Katakana character takes three bytes.
    std::vector<std::string> text;
    std::vector<int> styles;

    // Fills the grid with "?", which the tests never draw, so a cell the encoder fails to repaint
    // shows up even where a blank belongs. Cursor and style are kept, as the encoder may not
    // assume where they are.
    void Resize(int c, int r) {
        columns = c;
        rows = r;
        text.assign(static_cast<std::size_t>(c * r), "?");
        styles.assign(static_cast<std::size_t>(c * r), -1);
    }

    // Plays the bytes as a terminal would, one sequence or character per turn. A failed ASSERT
    // ends this function but not the test that called it, so callers look at HasFailure.
    void Feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                std::size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] == ';' || std::isdigit(bytes[end]))) {
                    ++end;
                }
                ASSERT_LT(end, bytes.size());
                const std::string params = bytes.substr(i + 2, end - i - 2);
                std::vector<int> numbers;
                std::size_t at = 0;
                // Splits "2;10" into 2 and 10. An empty parameter text has to leave the list
                // empty, or "\x1b[H" would yield a 0 instead of the default.
                while (at <= params.size() && !params.empty()) {
                    const std::size_t next = params.find(';', at);
                    numbers.push_back(std::atoi(params.substr(at, next - at).c_str()));
                    if (next == std::string::npos) {
                        break;
                    }
                    at = next + 1;
                }
                // A missing parameter counts as 1, so "\x1b[H" goes to the top left and "\x1b[A"
                // goes up one row.
                const int first = numbers.empty() ? 1 : numbers[0];
                switch (bytes[end]) {
                case 'H':
                    // From 1-based to 0-based: "\x1b[3;5H" is row 2, column 4, and "\x1b[2H", with
                    // no column given, is row 1, column 0.
                    row = first - 1;
                    column = numbers.size() > 1 ? numbers[1] - 1 : 0;
                    break;
                case 'C':
                    // Moves are not held at the margins; one that goes too far right is caught
                    // when the next character is drawn.
                    column += first;
                    break;
                case 'D':
                    column -= first;
                    break;
                case 'A':
                    row -= first;
                    break;
                case 'B':
                    row += first;
                    break;
                case 'G':
                    column = first - 1;
                    break;
                case 'm':
                    // The colour stands last in both marker forms: "\x1b[0;33m" and "\x1b[33m"
                    // each give style 3.
                    style = numbers.back() - 30;
                    break;
                default:
                    ADD_FAILURE() << "unexpected sequence " << bytes.substr(i, end - i + 1);
                }
                i = end + 1;
            } else if (b == '\r') {
                column = 0;
                ++i;
            } else if (b == '\b') {
                ASSERT_GT(column, 0) << "a backspace at the left margin";
                --column;
                ++i;
            } else if (b == '\n') {
                ++row;  // output processing is off: the column stays
                ASSERT_LT(row, rows) << "a line feed that scrolls";
                ++i;
            } else {
                // The first byte of a UTF-8 character tells its length.
                const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                ASSERT_GE(row, 0);
                ASSERT_LT(row, rows) << "drawn below the grid";
                ASSERT_LT(column, columns) << "drawn right of the grid";
                text[static_cast<std::size_t>(row * columns + column)] = bytes.substr(i, length);
                styles[static_cast<std::size_t>(row * columns + column)] = style;
                // As on a terminal with wrapping turned off, which EnterSequence asks for: a
                // character in the last column leaves the cursor there.
                column = column + 1 < columns ? column + 1 : column;
                i += length;
            }
        }
    }
};

class TerminalScreen : public ::testing::Test {
protected:
    // One object serves all tests of this fixture, and what one test leaves in it is still there
    // when the next begins. Each test therefore starts with Configure and Resize.
    static CellScreen screen;  // sized for the largest grid: kept out of the stack
    Model model;

    // Gives each style a marker that the model can read back: colour 30 + s stands for style s,
    // with a leading 0 in the full form. Styles 3 and 4 count as bold.
    void Configure(GlyphSet set, bool relativeMoves) {
        static const terminal::StyleSequences styles[kStyles] = {{"\x1b[0;30m", "\x1b[30m", false},
                                                                 {"\x1b[0;31m", "\x1b[31m", false},
                                                                 {"\x1b[0;32m", "\x1b[32m", false},
                                                                 {"\x1b[0;33m", "\x1b[33m", true},
                                                                 {"\x1b[0;34m", "\x1b[34m", true}};
        const char* glyphs[kGlyphs];
        for (int g = 0; g < kGlyphs; ++g) {
            glyphs[g] = terminal::GlyphText(set, g);
        }
        // One switch for all five moves: forward, back, up, down and to a column. When false, the
        // encoder has to manage without those sequences.
        const bool m = relativeMoves;
        ASSERT_TRUE(screen.Configure(glyphs, styles, terminal::Moves{m, m, m, m, m}));
    }

    // Encoding also records the frame as shown, so a second call with no change between gives an
    // empty string.
    std::string Encode() {
        const std::size_t length = screen.Encode();
        return std::string(screen.Output(), length);
    }

    // The model shows exactly what the core drew, cell by cell.
    void ExpectModelShowsDrawing(GlyphSet set) {
        for (int r = 0; r < screen.Rows(); ++r) {
            for (int c = 0; c < screen.Columns(); ++c) {
                // A drawn cell is glyph + 32 * style, and a blank one is negative.
                const int drawn = screen.DrawnAt(c, r);
                const std::size_t at = static_cast<std::size_t>(r * model.columns + c);
                // The style of a blank is not compared, since the encoder may write it in
                // whichever style is standing.
                if (drawn < 0) {
                    EXPECT_EQ(model.text[at], " ") << c << "," << r;
                } else {
                    EXPECT_EQ(model.text[at], terminal::GlyphText(set, drawn % 32))
                        << c << "," << r;
                    EXPECT_EQ(model.styles[at], drawn / 32) << c << "," << r;
                }
            }
        }
    }
};

CellScreen TerminalScreen::screen;

TEST_F(TerminalScreen, WritesOnlyWhatChangedWithShortMoves) {
    Configure(GlyphSet::Ascii, true);
    screen.Resize(10, 4);
    model.Resize(10, 4);
    // Nothing is known of the screen yet, so all cells are written, blanks included. Each row gets
    // an absolute address because the cursor counts as lost after the last column.
    const std::string first = Encode();
    EXPECT_EQ(first, "\x1b[H\x1b[0;30m" + std::string(10, ' ') + "\x1b[2H" + std::string(10, ' ') +
                         "\x1b[3H" + std::string(10, ' ') + "\x1b[4H" + std::string(10, ' '));
    EXPECT_EQ(Encode(), "");  // nothing changed, nothing written

    // The steps build on one another: cursor, standing style and cells carry over, so moving or
    // dropping one changes the bytes expected of those after it.
    struct Step {
        std::vector<std::array<int, 3>> puts;  // column, row, glyph + 32 * style (-1: blank)
        const char* bytes;
    };
    // For example, after "2 3" the cursor is at row 0, column 4. "\n\r" reaches row 1, column 0 in
    // two bytes, where an address would take four. Writing "4" leaves the cursor at column 1, and
    // column 8 is then 7 cells on: "\x1b[7C".
    const Step steps[] = {
        {{{4, 2, 7 + 32 * 1}}, "\x1b[3;5H\x1b[31ma"},
        {{{5, 2, 8 + 32 * 1}}, "i"},  // the cursor stays where the last frame left it
        {{{6, 2, 9 + 32 * 1}, {7, 2, 10 + 32 * 1}}, "ue"},
        {{{1, 0, 0}, {3, 0, 1}}, "\x1b[1;2H\x1b[30m2 3"},  // a short gap is rewritten
        {{{0, 1, 2}, {8, 1, 3}}, "\n\r4\x1b[7C5"},         // a long one is moved over
        // The standing style's cells first; a move up and across costs no less than an
        // absolute one; bold sets everything anew.
        {{{9, 1, 4 + 32 * 3}, {0, 2, 5}}, "\n\r7\x1b[2;10H\x1b[0;33m6"},
        {{{4, 2, -1}}, "\x1b[3;5H "},  // the last column lost the cursor; a blank in any style
    };
    for (const Step& step : steps) {
        for (const auto& put : step.puts) {
            // The blank's -1 cannot be split like the others, where 42 gives glyph 10 and style 1.
            if (put[2] < 0) {
                screen.Blank(put[0], put[1]);
            } else {
                screen.Put(put[0], put[1], put[2] % 32, put[2] / 32);
            }
        }
        // Exact bytes are compared, so a change in how the encoder chooses its moves or orders its
        // styles shows here even when the picture stays right.
        EXPECT_EQ(Encode(), step.bytes);
    }
}

// Random frames go through the encoder and the model, and the whole grid is compared after each,
// for both glyph sets and with and without relative moves.
TEST_F(TerminalScreen, ModelMatchesEveryFrameAndNothingLandsOutside) {
    for (GlyphSet set : {GlyphSet::Katakana, GlyphSet::Ascii}) {
        for (bool moves : {true, false}) {
            Configure(set, moves);
            // A fixed seed, and plain remainders instead of the library's distributions, give the
            // same frames wherever the test runs, so a failure can be repeated.
            std::mt19937 random(7);
            int columns = 37;
            int rows = 11;
            screen.Resize(columns, rows);
            model.Resize(columns, rows);
            for (int frame = 0; frame < 200; ++frame) {
                // Happens at frames 49, 99, 149 and 199, with 5 to 64 columns and 3 to 22 rows.
                // The model forgets everything, so the encoder has to repaint cells that it had
                // already shown.
                if (frame % 50 == 49) {  // a resize: the terminal shows nothing known
                    columns = 5 + static_cast<int>(random() % 60);
                    rows = 3 + static_cast<int>(random() % 20);
                    screen.Resize(columns, rows);
                    model.Resize(columns, rows);
                }
                // May be 0: a frame without changes has to leave the picture as it was.
                const int changes = static_cast<int>(random() % 40);
                for (int k = 0; k < changes; ++k) {
                    // Some outside the grid: they are dropped.
                    const int c = static_cast<int>(random() % (columns + 3));
                    const int r = static_cast<int>(random() % (rows + 2));
                    // From -30 to 129: negative values blank a cell, and the largest gives style
                    // 129 / 32 = 4, the last one.
                    const int v = static_cast<int>(random() % 160) - 30;
                    if (v < 0) {
                        screen.Blank(c, r);
                    } else {
                        screen.Put(c, r, v % kGlyphs, v / 32);
                    }
                }
                model.Feed(Encode());
                ExpectModelShowsDrawing(set);
                // Stops at the first broken frame; the model would be out of step from there on
                // and bury the cause under later failures.
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

TEST_F(TerminalScreen, AClearingTerminalGetsOnlyGlyphsAndLookAlikeStylesAreOne) {
    // Bands 0 and 1 in one colour, as with 8 colours; the terminal clears in the background.
    static const terminal::StyleSequences styles[kStyles] = {{"\x1b[0;30m", "\x1b[30m", false},
                                                             {"\x1b[0;30m", "\x1b[30m", false},
                                                             {"\x1b[0;32m", "\x1b[32m", false},
                                                             {"\x1b[0;33m", "\x1b[33m", true},
                                                             {"\x1b[0;34m", "\x1b[34m", true}};
    const char* glyphs[kGlyphs];
    for (int g = 0; g < kGlyphs; ++g) {
        glyphs[g] = terminal::GlyphText(GlyphSet::Ascii, g);
    }
    // The last argument is the sequence that clears the screen; given one, the encoder may count
    // on blanks being there already.
    ASSERT_TRUE(screen.Configure(glyphs, styles, terminal::Moves{true, true, true, true, true},
                                 "\x1b[H\x1b[J"));
    screen.Resize(10, 4);
    screen.Put(3, 1, 7, 1);
    // The style goes first because the clear fills the screen with the background then in force.
    // The glyph's style 1 has the same sequences as the standing style 0, so no style change comes
    // before the "a".
    EXPECT_EQ(Encode(), "\x1b[0;30m\x1b[H\x1b[J\n\x1b[3Ca");  // no blank is written
    screen.Put(3, 1, 7, 0);
    EXPECT_EQ(Encode(), "");  // the same look
    screen.Put(3, 1, 7, 2);
    // The "a" left the cursor one column to its right, and a backspace is the shortest way back to
    // write it again in the new colour.
    EXPECT_EQ(Encode(), "\b\x1b[32ma");
    screen.Invalidate();  // a resize: cleared again, the glyphs written again
    EXPECT_EQ(Encode(), "\x1b[0;30m\x1b[H\x1b[J\n\x1b[3C\x1b[32ma");
}

// Shrinking must discard the cells cut off, or old glyphs would reappear when the terminal grows;
// what lies inside both sizes, here column 2 of row 1, is kept.
TEST_F(TerminalScreen, WhatLayOutsideASmallerSizeIsBlankWhenItGrowsAgain) {
    Configure(GlyphSet::Ascii, true);
    screen.Resize(10, 4);
    screen.Put(8, 3, 5, 2);
    screen.Put(2, 1, 6, 1);
    screen.Resize(5, 2);
    screen.Put(7, 0, 5, 2);  // outside: dropped
    screen.Resize(10, 4);
    EXPECT_EQ(screen.DrawnAt(8, 3), -1);
    EXPECT_EQ(screen.DrawnAt(7, 0), -1);
    EXPECT_EQ(screen.DrawnAt(2, 1), 6 + 32 * 1);
}

TEST_F(TerminalScreen, ClampsToTheLargestGridAndRefusesLongSequences) {
    Configure(GlyphSet::Ascii, true);
    screen.Resize(100000, 100000);
    EXPECT_EQ(screen.Columns(), terminal::kMaxColumns);
    EXPECT_EQ(screen.Rows(), terminal::kMaxRows);
    // Sizes below one become one, so the grid is never empty.
    screen.Resize(0, -3);
    EXPECT_EQ(screen.Columns(), 1);
    EXPECT_EQ(screen.Rows(), 1);
    // A full repaint of the largest grid in the longest styles fits the buffer.
    screen.Resize(terminal::kMaxColumns, terminal::kMaxRows);
    // Neighbouring cells differ in style, which makes the encoder change styles often on top of
    // writing each cell.
    for (int r = 0; r < terminal::kMaxRows; ++r) {
        for (int c = 0; c < terminal::kMaxColumns; ++c) {
            screen.Put(c, r, (c + r) % kGlyphs, (c + r) % kStyles);
        }
    }
    // Each cell takes at least one byte, and moves and styles add more, so a length no greater
    // than the cell count would mean that cells were left out.
    EXPECT_GT(screen.Encode(),
              static_cast<std::size_t>(terminal::kMaxColumns) * terminal::kMaxRows);
    // One byte over the limit in a single style must make Configure refuse; UseBandColours relies
    // on that answer to fall back to plain characters.
    const std::string tooLong(terminal::kMaxStyleBytes + 1, 'x');
    terminal::StyleSequences styles[kStyles] = {};
    styles[2].full = tooLong.c_str();
    const char* glyphs[kGlyphs];
    for (int g = 0; g < kGlyphs; ++g) {
        glyphs[g] = "x";
    }
    EXPECT_FALSE(screen.Configure(glyphs, styles, terminal::Moves{}));
}

// Reads the terminfo database of the machine it runs on, so each terminal type in the table has to
// be installed there.
TEST(TerminalCapabilities, ReadFromTerminfo) {
    struct Case {
        const char* term;
        int colours;
        bool console;
        bool mouse;
        bool backgroundErase;
        ColourDepth depth;
        // Looked for in all the style sequences joined together, as are the pieces in mustNotHave.
        const char* mustHave;
        std::vector<const char*> mustNotHave;
    };
    const Case cases[] = {
        {"xterm-256color",
         256,
         false,
         true,
         true,
         ColourDepth::Palette256,
         "\x1b[38;5;",
         {"38;2;"}},
        {"linux", 8, true, true, true, ColourDepth::Basic8, "\x1b[32m", {"38;5;", "38;2;"}},
        {"vt100", 0, false, false, false, ColourDepth::Mono, "", {"38;5;", "38;2;", "[3"}},
        // tmux erases in the background colour, though its description does not say so.
        {"tmux-256color", 256, false, true, true, ColourDepth::Palette256, "\x1b[38;5;", {"38;2;"}},
        {"screen", 8, false, true, false, ColourDepth::Basic8, "\x1b[32m", {"38;5;"}},
    };
    // The four sheet bands of the hue test above, with the brightest style added as the fifth.
    const Rgb bands[kStyles] = {
        {31, 65, 31}, {52, 109, 52}, {80, 163, 80}, {112, 204, 109}, {207, 255, 207}};
    for (const Case& c : cases) {
        terminal::Capabilities caps;
        std::string failure;
        // With -1 for the descriptor no terminal is needed, only the type's description.
        ASSERT_TRUE(terminal::ReadCapabilities(c.term, -1, &caps, &failure)) << failure;
        EXPECT_EQ(caps.colours, c.colours) << c.term;
        EXPECT_EQ(caps.kernelConsole, c.console) << c.term;
        EXPECT_EQ(caps.mouse, c.mouse) << c.term;
        EXPECT_EQ(caps.backgroundErase, c.backgroundErase) << c.term;
        // OpenTerminal refuses a terminal without this. The address is compared exactly, which
        // works for descriptions that add a delay to it because String strips delays first.
        EXPECT_TRUE(caps.ansiAddressing) << c.term;
        // No COLORTERM is passed, so the depth rests on terminfo alone and not on the environment
        // of the test run.
        const ColourDepth depth = terminal::ChooseDepth(nullptr, caps.directColour, caps.colours,
                                                        !caps.setForeground.empty());
        EXPECT_EQ(depth, c.depth) << c.term;
        const terminal::StyleSet set = terminal::BuildStyles(caps, depth, bands);
        std::string all;
        for (int s = 0; s < kStyles; ++s) {
            all += set.full[s] + set.foreground[s];
            // A longer sequence would make Configure refuse the styles.
            EXPECT_LE(set.full[s].size(), static_cast<std::size_t>(terminal::kMaxStyleBytes));
        }
        EXPECT_NE(all.find(c.mustHave), std::string::npos) << c.term;
        for (const char* banned : c.mustNotHave) {
            EXPECT_EQ(all.find(banned), std::string::npos) << c.term << " " << banned;
        }
    }
    // Direct colour sequences are written by BuildStyles itself, so they appear even with empty
    // capabilities.
    const terminal::StyleSet direct =
        terminal::BuildStyles(terminal::Capabilities{}, ColourDepth::Direct, bands);
    EXPECT_NE(direct.full[4].find("\x1b[38;2;207;255;207m"), std::string::npos);
    terminal::Capabilities caps;
    std::string failure;
    EXPECT_FALSE(terminal::ReadCapabilities("no-such-terminal-type", -1, &caps, &failure));
    // The rest of the message depends on whether a database was found at all, and may be
    // translated; the type's name is in it either way.
    EXPECT_NE(failure.find("no-such-terminal-type"), std::string::npos);
}

}  // namespace
