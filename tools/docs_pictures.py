"""Makes the README's pictures of the Linux front ends from the real programs of a linux build:

  docs/terminal.png   glyphrain -terminal in xterm, on a private Xvfb
  docs/monitors.png   glyphrain on two monitors of different sizes, on a private Xvfb
  docs/wayland.png    glyphrain on headless sway, two outputs, read back with grim
  docs/colours.png    glyphrain -root -color in four colours side by side, each on a private
                      Xvfb
  docs/glyph-size.png glyphrain -root -glyph-size 1 beside -glyph-size 2, each on a private Xvfb
  docs/dialog-linux.png, docs/dialog-linux-ja.png
                      the GTK settings dialog in English and in Japanese, with a message stored

Usage (as root, which the headless sway is run from as the account nobody; xterm besides what
scripts/deps.sh installs: bash scripts/deps.sh xterm):
  python3 tools/docs_pictures.py [BUILD_FOLDER]     (default build/linux)

  docs/dialog.png     the Windows configuration dialog under Wine (scripts/run.sh --windows /c
                      without a display), with the message HELLO stored, trimmed to the dialog
  docs/windows-monitors.png
                      glyphrain.scr /s under Wine on two monitors side by side (Xephyr with
                      Xinerama over an Xvfb), from the win64 build (build/win64)"""

import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/linux"))
os.environ["GLYPHRAIN"] = os.path.join(BUILD, "glyphrain")
sys.path.insert(0, os.path.join(ROOT, "tests/linux/e2e"))
import linux_harness as h  # noqa: E402
import wayland_session as w  # noqa: E402

DOCS = os.path.join(ROOT, "docs")
MESSAGE = ["-message", "WAKE UP"]


def save_root(display, name):
    """The whole X screen into docs/NAME."""
    shot = subprocess.run(["xwd", "-root", "-silent"], env=display.env, capture_output=True,
                          check=True).stdout
    subprocess.run(["convert", "xwd:-", os.path.join(DOCS, name)], input=shot, check=True)


def until_message(seconds):
    # The message comes out of the rain within a cycle; the pictures are taken while it shows.
    time.sleep(seconds)


def terminal():
    display = h.Display(806, 476)
    try:
        env = dict(display.env, LANG="C.UTF-8", COLORTERM="truecolor", TERM="xterm-256color")
        xterm = subprocess.Popen(
            ["xterm", "-geometry", "100x32+0+0", "-fa", "DejaVu Sans Mono", "-fs", "10",
             "-bg", "black", "-b", "0", "-e", h.GLYPHRAIN, "-terminal", "-message-speed", "50"]
            + MESSAGE, env=env)
        until_message(9)
        save_root(display, "terminal.png")
        xterm.terminate()
        xterm.wait(timeout=10)
    finally:
        display.close()


def side_by_side(output, runs, width, height, seconds):
    """glyphrain -root with each list of options on a private Xvfb of its own, the pictures
    side by side in docs/OUTPUT."""
    files = []
    for options in runs:
        display = h.Display(width, height)
        try:
            saver = subprocess.Popen([h.GLYPHRAIN, "-root"] + options, env=display.env)
            until_message(seconds)
            name = "part-%d.png" % len(files)
            save_root(display, name)
            files.append(os.path.join(DOCS, name))
            saver.terminate()
            saver.wait(timeout=10)
        finally:
            display.close()
    subprocess.run(["convert"] + files + ["-bordercolor", "#303030", "-border", "2", "+append",
                    os.path.join(DOCS, output)], check=True)
    for path in files:
        os.remove(path)


def colours():
    side_by_side("colours.png", [["-color", colour] for colour in
                                 ("red", "amber", "#40A0FF", "pink")], 360, 300, 3)


def glyph_sizes():
    side_by_side("glyph-size.png", [["-glyph-size", "1"], ["-glyph-size", "2"]], 420, 280, 4)


def windows_monitors():
    build = os.path.join(ROOT, "build", "win64")
    os.environ.update(GLYPHRAIN_SCR=os.path.join(build, "glyphrain.scr"), GLYPHRAIN_BUILD=build,
                      GLYPHRAIN_WINE_RUN=os.path.join(ROOT, "scripts", "wine-run"),
                      GLYPHRAIN_WINE_HOME=os.path.join(build, "wine"), GLYPHRAIN_WINE_ARCH="win64")
    import harness  # noqa: E402  (the Wine tests' own, which reads the variables above)
    monitors = harness.TwoMonitors()
    try:
        monitors.run(["reg", "add", harness.SETTINGS_KEY, "/v", "MessageSpeed", "/t",
                      "REG_DWORD", "/d", "500", "/f"])
        monitors.run(["reg", "add", harness.SETTINGS_KEY, "/v", "Messages", "/t",
                      "REG_MULTI_SZ", "/d", "WAKE UP", "/f"])
        saver = monitors.start(["/s"])
        harness.wait_until(lambda: len(monitors.windows()) == 2, 30)
        until_message(6)
        shot = monitors.tool(["xwd", "-root", "-silent"], check=True).stdout
        # The virtual screen is 1824 x 768; below the smaller monitor lies no monitor at all.
        subprocess.run(["convert", "xwd:-", "-fill", "#303030", "-draw",
                        "rectangle 1024,600 1823,767", os.path.join(DOCS, "windows-monitors.png")],
                       input=shot, check=True)
        monitors.tool(["xdotool", "key", "Escape"])
        saver.wait(timeout=20)
        monitors.run(["reg", "delete", harness.SETTINGS_KEY, "/f"])
    finally:
        monitors.close()


def monitors():
    display = h.Display(1400, 600)
    try:
        for name, geometry in (("M1", "800/300x600/200+0+0"), ("M2", "600/300x450/200+800+0")):
            display.tool(["xrandr", "--setmonitor", name, geometry, "none"])
        saver = subprocess.Popen([h.GLYPHRAIN, "-message-speed", "50"] + MESSAGE,
                                 env=display.env)
        until_message(9)
        save_root(display, "monitors.png")
        saver.terminate()
        saver.wait(timeout=10)
    finally:
        display.close()


def wayland():
    sway = w.Sway()
    try:
        sway.set_output("HEADLESS-1", 800, 600)
        second = sway.add_output(600, 450)
        saver = sway.start([h.GLYPHRAIN, "-message-speed", "50"] + MESSAGE)
        until_message(9)
        # Both outputs side by side, as the compositor lays them out.
        shots = []
        for output in ("HEADLESS-1", second):
            shots.append(sway.command(["grim", "-t", "ppm", "-o", output, "-"]).stdout)
        saver.terminate()
        saver.communicate(timeout=10)
        files = []
        for i, shot in enumerate(shots):
            path = os.path.join(sway.home, "output%d.ppm" % i)
            with open(path, "wb") as f:
                f.write(shot)
            files.append(path)
        subprocess.run(["convert"] + files + ["-background", "#303030", "-gravity", "north",
                        "+append", os.path.join(DOCS, "wayland.png")], check=True)
    finally:
        sway.close()


def linux_dialog(name, locale):
    display = h.Display(1024, 768, locale=locale)
    # A window manager, for the dialog's title bar: mutter, as GNOME runs it on X11.
    manager = subprocess.Popen(["dbus-run-session", "--", "mutter", "--x11", "--replace",
                                "--sm-disable"], env=display.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        h.wait_until(lambda: display.command(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                             check=False).stdout.startswith(b"_NET"), 20)
        display.write_settings(['"FontName"="DejaVu Sans"', '"Messages"=hex(7):' + ",".join(
            "%02x" % b for b in "FOLLOW THE RAIN".encode("utf-16-le") + bytes(4))])
        dialog = display.start(["-settings"])
        window = display.wait_for_window("Glyphrain", process=dialog)
        time.sleep(2)
        # The dialog with the frame the window manager put around it, and nothing else.
        info = display.command(["xwininfo", "-id", window]).stdout.decode()
        x, y, width, height = (int(re.search(r"%s:\s+(-?\d+)" % field, info).group(1)) for field
                               in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                   "Height"))
        extents = display.command(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]).stdout
        left, right, top, bottom = (int(n) for n in extents.decode().split("=")[1].split(","))
        crop = "%dx%d+%d+%d" % (width + left + right, height + top + bottom, x - left, y - top)
        shot = display.command(["xwd", "-root", "-silent"]).stdout
        subprocess.run(["convert", "xwd:-", "-crop", crop, "+repage", os.path.join(DOCS, name)],
                       input=shot, check=True)
        display.key("Escape")
        h.finish(dialog)
    finally:
        manager.terminate()
        manager.wait(timeout=10)
        display.close()


def windows_dialog():
    home = os.path.join(ROOT, "build", "run")
    # The saver scripts/run.sh picks for this machine, in the prefix it runs it in.
    probe = subprocess.run([os.path.join(ROOT, "scripts", "runs-32-bit-code")],
                           capture_output=True)
    arch = "win32" if probe.returncode == 0 else "win64"
    subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), "--home", home, "--arch", arch,
                    "reg", "add", r"HKCU\Software\Brixo\Glyphrain Screen Saver", "/v",
                    "Messages", "/t", "REG_MULTI_SZ", "/d", "HELLO", "/f"],
                   check=True, capture_output=True)
    env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "run.sh"), "--windows", "/c"], env=env,
                   check=True)
    subprocess.run(["convert", os.path.join(home, "glyphrain.png"), "-trim", "+repage",
                    os.path.join(DOCS, "dialog.png")], check=True)


if __name__ == "__main__":
    terminal()
    colours()
    glyph_sizes()
    monitors()
    wayland()
    linux_dialog("dialog-linux.png", "en_US.UTF-8")
    linux_dialog("dialog-linux-ja.png", "ja_JP.UTF-8")
    windows_dialog()
    windows_monitors()
    print("Pictures in %s: terminal.png colours.png monitors.png wayland.png dialog-linux.png "
          "dialog-linux-ja.png dialog.png glyph-size.png windows-monitors.png" % DOCS)
