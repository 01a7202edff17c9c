"""How the terminal layer's control sequences are told from text, and the sequences that would
ask a terminal for an answer, which the tool never sends."""

import re

# The kinds of control sequence that the terminal layer may send.
_CSI = rb"\x1b\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]"
_STRING = rb"\x1b[\]P_^][^\x07\x1b]*(?:\x07|\x1b\\)"
_SHORT_ESCAPE = rb"\x1b[\x20-\x2f]*[\x30-\x7e]"
ESCAPE_SEQUENCE = re.compile(b"|".join([_CSI, _STRING, _SHORT_ESCAPE]))
# Sequences that ask the terminal for an answer: device status (the cursor among them), device
# attributes, mode reports, size reports.
QUERY = re.compile(rb"\x1b\[[0-9;?]*n|\x1b\[[>=]?[0-9;]*c|\x1b\[[?0-9;]*\$p|"
                   rb"\x1b\[(?:14|16|18|19)t")

# What the layer sends around a screen on a VT terminal: the user's renditions pushed (XTPUSHSGR)
# and the console's light grey on black; at the end the default renditions and XTPOPSGR.
BEGIN_SCREEN = b"\x1b[#{\x1b[0;37;40m"
END_SCREEN = b"\x1b[0m\x1b[#}"
# Before each line end on a VT terminal: a blank and a backspace, which take a text that ended at
# the right edge on to the next row first.
EDGE_PROBE = b" \b"


def screen(*lines):
    """The bytes of a screen of whole lines on a VT terminal whose line feed returns (onlcr)."""
    return BEGIN_SCREEN + b"".join(line + EDGE_PROBE + b"\r\n" for line in lines) + END_SCREEN


def stray_controls(terminal):
    """The bytes of the terminal output that would act as controls on their own: C0 controls
    and DEL outside well-formed escape sequences, and C1 controls, raw or UTF-8 encoded."""
    plain = ESCAPE_SEQUENCE.sub(b"", terminal)
    strays = {b for b in plain if b < 0x20 or b == 0x7F}
    text = plain.decode("utf-8", errors="surrogateescape")
    for character in text:
        code = ord(character)
        if 0x80 <= code <= 0x9F:
            strays.add(code)  # a C1 control as UTF-8
        elif 0xDC80 <= code <= 0xDC9F:
            strays.add(code - 0xDC00)  # a raw byte 0x80 to 0x9F: an 8-bit control
    return strays


def visible_text(terminal):
    """The terminal output without its escape sequences, as text."""
    return ESCAPE_SEQUENCE.sub(b"", terminal).decode("utf-8", errors="replace")
