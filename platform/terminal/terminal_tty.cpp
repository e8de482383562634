// The terminal under the saver: terminfo through ncurses' tinfo, termios, the size ioctl and the
// end signals on a signalfd.
#include "platform/terminal/terminal_tty.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/unix/end_signals.h"
#include "platform/unix/translation.h"
#include "platform/unix/window_timers.h"

// Last: terminfo's long capability names are macros that would rename ordinary words.
#include <term.h>

namespace terminal {

namespace {

struct Tty {
    Capabilities caps;
    GlyphSet glyphSet = GlyphSet::Ascii;
    ColourDepth depth = ColourDepth::Mono;
    termios saved{};
    bool entered = false;
    // Our own non-blocking file description of the terminal (standard output's is shared with
    // the shell, which must not find it non-blocking): a terminal that stops reading never
    // stops the loop. A frame it has not taken all of waits in the encoder's output.
    int outFd = STDOUT_FILENO;
    std::size_t pendingFrom = 0;
    std::size_t pendingTo = 0;
    int largestColumns = kMaxColumns;
    int largestRows = kMaxRows;
};

Tty tty;
// Megabytes of cells whose members have start values: as a plain global it would be constant
// initialised, and the program file would carry an image of all of it. Built at start-up in
// zeroed storage instead.
alignas(CellScreen) unsigned char screenStorage[sizeof(CellScreen)];
CellScreen& screen = *new (screenStorage) CellScreen;

std::string String(const char* name) {
    char* value = tigetstr(name);
    // tinfo answers (char*)-1 for a name that is not a string capability, null for an absent one.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return std::string();
    }
    // Delays ($<5>) were for hardware terminals; sent as they are they would show as text.
    std::string text;
    for (const char* p = value; *p != 0; ++p) {
        const char* close = p[0] == '$' && p[1] == '<' ? std::strchr(p, '>') : nullptr;
        if (close != nullptr) {
            p = close;
        } else {
            text += *p;
        }
    }
    return text;
}

std::string Parameter(const std::string& capability, int value) {
    if (capability.empty()) {
        return std::string();
    }
    const char* text = tiparm(capability.c_str(), value);
    return text != nullptr ? std::string(text) : std::string();
}

using unixshared::NowMs;

// Writes what the terminal takes now; returns how much, all of it when the terminal is gone
// (there is nothing left to show anything on).
std::size_t WriteSome(const char* p, std::size_t left) {
    std::size_t written = 0;
    while (written < left) {
        const ssize_t n = write(tty.outFd, p + written, left - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            break;
        }
        if (n <= 0) {
            return left;
        }
        written += static_cast<std::size_t>(n);
    }
    return written;
}

// Writes what the terminal takes, waiting for it to take more until the deadline at most (now:
// no wait); returns how much it took.
std::size_t WriteBy(const char* p, std::size_t length, std::int64_t deadlineMs) {
    std::size_t written = 0;
    for (;;) {
        written += WriteSome(p + written, length - written);
        const std::int64_t wait = deadlineMs - NowMs();
        if (written == length || wait <= 0) {
            return written;
        }
        pollfd out{tty.outFd, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(wait));
    }
}

// Entering and leaving the saver's screen wait this long at most for a terminal that does not
// read: it is given back where it can be, and the end is never held up for long.
constexpr std::int64_t kModeWriteMs = 250;

void Send(const std::string& text, std::int64_t deadlineMs) {
    WriteBy(text.data(), text.size(), deadlineMs);
}

// Writes of the last frame's rest what the terminal takes by the deadline; true when nothing
// is left of it.
bool SendPending(std::int64_t deadlineMs) {
    tty.pendingFrom +=
        WriteBy(screen.Output() + tty.pendingFrom, tty.pendingTo - tty.pendingFrom, deadlineMs);
    if (tty.pendingFrom < tty.pendingTo) {
        return false;
    }
    tty.pendingFrom = tty.pendingTo = 0;
    return true;
}

bool UnderKernelConsole(int fd) {
    // The console's keyboard answers its own ioctl; nothing else does.
    char type = 0;
    return ioctl(fd, KDGKBTYPE, &type) == 0;
}

}  // namespace

bool ReadCapabilities(const char* term, int fd, Capabilities* caps, std::string* failure) {
    int error = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(term, fd, &error) != 0) {  // 0 is curses' OK
        const char* named = term != nullptr ? term : std::getenv("TERM");
        const std::string type =
            std::string("the terminal type '") + (named != nullptr ? named : "") + "'";
        if (term == nullptr && (named == nullptr || *named == 0)) {
            *failure = _("TERM does not name the terminal type");
        } else if (error == 1) {  // curses' answer for a terminal that prints on paper
            *failure = unixshared::Format(_("%s is a hardcopy terminal: the rain needs a screen"),
                                          type.c_str());
        } else if (error == -1) {
            *failure = unixshared::Format(_("no terminfo database was found to describe %s"),
                                          type.c_str());
        } else {
            *failure = unixshared::Format(_("%s has no terminfo description"), type.c_str());
        }
        return false;
    }
    if (previous != nullptr && previous != cur_term) {
        del_curterm(previous);
    }
    Capabilities c;
    c.colours = tigetnum("colors");
    c.colours = c.colours < 0 ? 0 : c.colours;
    // RGB is ncurses' name for 24-bit colour, a flag or a number or a string; Tc is tmux's flag.
    const char* rgbString = tigetstr("RGB");
    c.directColour = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 ||
                     (rgbString != nullptr && rgbString != reinterpret_cast<char*>(-1)) ||
                     tigetflag("Tc") > 0;
    c.enterScreen = String("smcup");
    c.leaveScreen = String("rmcup");
    c.hideCursor = String("civis");
    c.showCursor = String("cnorm");
    c.resetAttributes = String("sgr0");
    c.bold = String("bold");
    c.noWrap = String("rmam");
    c.wrap = String("smam");
    c.clear = String("clear");
    c.setForeground = String("setaf");
    c.setBackground = String("setab");
    c.mouse = !String("kmous").empty();
    const char* type = term != nullptr ? term : std::getenv("TERM");
    c.backgroundErase =
        tigetflag("bce") > 0 || (type != nullptr && std::strncmp(type, "tmux", 4) == 0);
    c.ansiAddressing = String("cup") == "\x1b[%i%p1%d;%p2%dH";
    c.moves.forward = String("cuf") == "\x1b[%p1%dC";
    c.moves.back = String("cub") == "\x1b[%p1%dD";
    c.moves.up = String("cuu") == "\x1b[%p1%dA";
    c.moves.down = String("cud") == "\x1b[%p1%dB";
    c.moves.column = String("hpa") == "\x1b[%i%p1%dG";
    // The Linux console sets its palette with ESC ] P; a description that says so is the
    // console's, wherever the program runs.
    c.kernelConsole = String("initc").rfind("\x1b]P", 0) == 0;
    *caps = c;
    return true;
}

StyleSet BuildStyles(const Capabilities& caps, ColourDepth depth, const Rgb bands[kStyles]) {
    StyleSet set;
    std::string background;
    if (depth == ColourDepth::Direct) {
        background = "\x1b[48;2;0;0;0m";
    } else if (depth != ColourDepth::Mono) {
        // 16 is black in the colour cube, whatever the theme makes of palette colour 0.
        background = Parameter(caps.setBackground, depth == ColourDepth::Palette256 ? 16 : 0);
    }
    for (int s = 0; s < kStyles; ++s) {
        const StyleColour colour = MapStyle(depth, s, bands[s]);
        std::string foreground;
        if (colour.direct) {
            char text[32];
            std::snprintf(text, sizeof text, "\x1b[38;2;%u;%u;%um", colour.rgb.red,
                          colour.rgb.green, colour.rgb.blue);
            foreground = text;
        } else if (colour.index >= 0) {
            foreground = Parameter(caps.setForeground, colour.index);
        }
        set.bold[s] = colour.bold && !caps.bold.empty();
        set.full[s] = caps.resetAttributes + (set.bold[s] ? caps.bold : std::string()) +
                      foreground + background;
        set.foreground[s] = foreground;
    }
    return set;
}

bool ConfigureScreen(const Capabilities& caps, GlyphSet glyphSet, const StyleSet& styles,
                     CellScreen* screen) {
    StyleSequences sequences[kStyles];
    for (int s = 0; s < kStyles; ++s) {
        sequences[s] =
            StyleSequences{styles.full[s].c_str(), styles.foreground[s].c_str(), styles.bold[s]};
    }
    const char* glyphs[kGlyphs];
    for (int g = 0; g < kGlyphs; ++g) {
        glyphs[g] = GlyphText(glyphSet, g);
    }
    // A clear too long to keep costs only the repaint it would have saved.
    const bool clears =
        caps.backgroundErase && caps.clear.size() <= static_cast<std::size_t>(kMaxStyleBytes);
    return screen->Configure(glyphs, sequences, caps.moves, clears ? caps.clear.c_str() : "");
}

std::string EnterSequence(const Capabilities& caps, CellScreen* screen) {
    screen->Invalidate();
    return caps.enterScreen + caps.hideCursor + caps.noWrap + (caps.mouse ? "\x1b[?1000h" : "") +
           caps.resetAttributes + caps.clear;
}

bool CatchTerminalSignals() {
    // Besides the end signals, SIGQUIT, SIGWINCH, SIGTSTP and SIGCONT: the terminal is given
    // back before a stop and taken again after it. SIGTTOU and SIGTTIN keep their stop: they come
    // only when the saver touches a terminal that another job has in the foreground, and the
    // saver waits for it there.
    sigset_t more;
    sigemptyset(&more);
    for (int s : {SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT}) {
        sigaddset(&more, s);
    }
    signal(SIGPIPE, SIG_IGN);  // a closed terminal shows as a failed write
    return unixshared::CatchSignals(&more) >= 0;
}

bool OpenTerminal(std::string* failure) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        *failure = _("standard input and output are not a terminal");
        return false;
    }
    if (!ReadCapabilities(nullptr, STDOUT_FILENO, &tty.caps, failure)) {
        return false;
    }
    // Opened anew, the terminal is a file description of our own.
    const int out = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (out >= 0) {
        tty.outFd = out;
    }
    if (!tty.caps.ansiAddressing) {
        *failure = _("the terminal does not take ANSI cursor addresses");
        return false;
    }
    setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tty.glyphSet =
        ChooseGlyphSet(utf8, tty.caps.kernelConsole || UnderKernelConsole(STDOUT_FILENO));
    tty.depth = ChooseDepth(std::getenv("COLORTERM"), tty.caps.directColour, tty.caps.colours,
                            !tty.caps.setForeground.empty());
    int width = 0;
    int height = 0;
    if (TerminalSize(&width, &height)) {
        tty.largestColumns = std::clamp(width, 1, kMaxColumns);
        tty.largestRows = std::clamp(height, 1, kMaxRows);
    }
    const Rgb none[kStyles] = {};
    UseBandColours(none);  // until the glyph sheet gives its colours
    return true;
}

GlyphSet ChosenGlyphSet() { return tty.glyphSet; }

ColourDepth ChosenDepth() { return tty.depth; }

void UseBandColours(const Rgb bands[kStyles]) {
    if (!ConfigureScreen(tty.caps, tty.glyphSet, BuildStyles(tty.caps, tty.depth, bands),
                         &screen)) {
        // Sequences beyond the limit: plain characters still show the rain.
        ConfigureScreen(tty.caps, tty.glyphSet, StyleSet{}, &screen);
    }
}

bool EnterSaverScreen() {
    if (tty.entered) {
        return true;
    }
    // Setting the modes from the background stops the job (SIGTTOU) until it is brought to the
    // foreground, so the modes saved are the ones the terminal has there. A group no shell
    // controls is refused instead (EIO): the terminal is another job's.
    termios current{};
    if (tcgetattr(STDIN_FILENO, &current) != 0 || tcsetattr(STDIN_FILENO, TCSANOW, &current) != 0 ||
        tcgetattr(STDIN_FILENO, &tty.saved) != 0) {
        return false;
    }
    termios raw = tty.saved;
    // Keys arrive one by one and unechoed; ^C and ^Z are keys like any other.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // a line feed only moves down
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Now, not once the output is sent (TCSAFLUSH), which a terminal that does not read never
    // lets happen; keys typed before are dropped.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        return false;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    tty.entered = true;
    const std::int64_t deadline = NowMs() + kModeWriteMs;
    SendPending(deadline);
    Send(EnterSequence(tty.caps, &screen), deadline);
    return true;
}

void LeaveSaverScreen() {
    if (!tty.entered) {
        return;
    }
    tty.entered = false;
    const Capabilities& c = tty.caps;
    // The rest of a frame first, so that no sequence is left cut in two. A terminal that has
    // not taken it by then may still catch up later: what is queued for it is dropped, and the
    // restore sent whole, so that it is the last thing it reads.
    const std::int64_t deadline = NowMs() + kModeWriteMs;
    const bool caughtUp = SendPending(deadline);
    if (!caughtUp) {
        tcflush(tty.outFd, TCOFLUSH);
    }
    // CAN ends a sequence the terminal may have read only the start of.
    Send((caughtUp ? "" : "\x18") + c.resetAttributes + (c.mouse ? "\x1b[?1000l" : "") + c.wrap +
             c.clear + c.showCursor + c.leaveScreen,
         deadline);
    tty.pendingFrom = tty.pendingTo = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
    tcflush(STDIN_FILENO, TCIFLUSH);  // and the keys that ended it are dropped
}

bool TerminalSize(int* width, int* height) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return false;
    }
    *width = size.ws_col;
    *height = size.ws_row;
    return true;
}

void LargestGrid(int* width, int* height) {
    *width = tty.largestColumns;
    *height = tty.largestRows;
}

bool GrowLargestGrid(int width, int height) {
    // Not "columns": terminfo's names for its numbers are macros here.
    const int across = std::clamp(width, tty.largestColumns, kMaxColumns);
    const int down = std::clamp(height, tty.largestRows, kMaxRows);
    const bool grew = across != tty.largestColumns || down != tty.largestRows;
    tty.largestColumns = across;
    tty.largestRows = down;
    return grew;
}

CellScreen& Screen() { return screen; }

void FlushScreen() {
    // While the terminal has not taken the last frame, the changes wait in the encoder.
    if (!SendPending(0)) {
        return;
    }
    tty.pendingTo = screen.Encode();
    SendPending(0);
}

int PendingOutput() { return tty.pendingFrom < tty.pendingTo ? tty.outFd : -1; }

}  // namespace terminal
