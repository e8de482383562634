"""The older names of linux_harness, for tests written against them: a Display sized by
"WIDTHxHEIGHT" whose run() runs any X client and whose tool() runs xdotool."""

import linux_harness
from linux_harness import *  # noqa: F401,F403

GLYPHRAIN = linux_harness.GLYPHRAIN


class Display(linux_harness.Display):
    def __init__(self, size="1024x768"):
        super().__init__(size)

    run = linux_harness.Display.command
    tool = linux_harness.Display.xdotool
