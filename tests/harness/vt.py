"""The VT terminal's side of the tool's conversation with it: the queries that the tool sends,
the answers that a VT terminal gives, and how its control sequences are told from text."""

import re

# The cursor-position query and a VT terminal's report of the cursor, counted from 1.
CURSOR_QUERY = b"\x1b[6n"


def cursor_report(row, column):
    return b"\x1b[%d;%dR" % (row, column)


# The primary device-attributes query, which the tool sends right behind the cursor query, and
# what a VT terminal answers to it.
ATTRIBUTES_QUERY = b"\x1b[c"
ATTRIBUTES_ANSWER = b"\x1b[?1;2c"

# The modes that the tool asks about (DECRQM) ahead of the cursor: origin mode, a DEC private
# mode, and insert mode, an ANSI one. A VT terminal reports each (DECRPM) as set or reset.
ORIGIN_MODE = b"?6"
INSERT_MODE = b"4"
SET, RESET = 1, 2


def mode_query(mode):
    return b"\x1b[%s$p" % mode


def mode_report(mode, state):
    return b"\x1b[%s;%d$y" % (mode, state)


# Everything the tool asks the terminal, in the one write that it sends.
QUERIES = mode_query(ORIGIN_MODE) + mode_query(INSERT_MODE) + CURSOR_QUERY + ATTRIBUTES_QUERY

# The kinds of control sequence that the terminal layer may send.
_CSI = rb"\x1b\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]"
_STRING = rb"\x1b[\]P_^][^\x07\x1b]*(?:\x07|\x1b\\)"
_SHORT_ESCAPE = rb"\x1b[\x20-\x2f]*[\x30-\x7e]"
ESCAPE_SEQUENCE = re.compile(b"|".join([_CSI, _STRING, _SHORT_ESCAPE]))
# Sequences that ask the terminal for an answer: device status, device attributes, size reports.
QUERY = re.compile(rb"\x1b\[[0-9;?]*n|\x1b\[[>=]?[0-9;]*c|\x1b\[(?:14|16|18|19)t")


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
