#!/usr/bin/env python3
"""Writes Linux input events, as a USB scanner's or mouse's device node
delivers them, into a FIFO that Qt's evdev input plugins of the kiosk read.

cage 0.1.4 offers no virtual-keyboard or virtual-pointer protocol, and its
headless backend has no input devices, so a test cannot type at a Wayland
client through the compositor; the kiosk reads these events itself instead
(QT_QPA_GENERIC_PLUGINS=evdevkeyboard:FIFO,evdevmouse:FIFO).

  evdev-input.py keys FIFO TEXT      types TEXT (digits, letters, '-', '.'), then Enter
  evdev-input.py text FIFO TEXT      types TEXT alone
  evdev-input.py key FIFO NAME       presses one key: enter, escape, tab, left, right
  evdev-input.py corner FIFO         moves the pointer to the top-right corner and clicks
"""
import struct
import sys
import time

EV_SYN, EV_KEY, EV_REL = 0, 1, 2
REL_X, REL_Y = 0, 1
BTN_LEFT = 0x110
KEY_LEFTSHIFT = 42
NAMED = {"enter": 28, "escape": 1, "tab": 15, "left": 105, "right": 106}
DIGITS = {str(d): 1 + d for d in range(1, 10)} | {"0": 11}
ROWS = ("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)
LETTERS = {c: base + i for row, base in ROWS for i, c in enumerate(row)}
PUNCT = {"-": 12, ".": 52, " ": 57}


def event(out, kind, code, value):
    now = time.time()
    out.write(struct.pack("llHHi", int(now), int((now % 1) * 1e6), kind, code, value))


def press(out, code, shift=False):
    if shift:
        event(out, EV_KEY, KEY_LEFTSHIFT, 1)
    event(out, EV_KEY, code, 1)
    event(out, EV_SYN, 0, 0)
    event(out, EV_KEY, code, 0)
    if shift:
        event(out, EV_KEY, KEY_LEFTSHIFT, 0)
    event(out, EV_SYN, 0, 0)
    out.flush()
    # A scanner sends a few hundred characters a second.
    time.sleep(0.01)


def code_of(char):
    if char in DIGITS:
        return DIGITS[char], False
    if char in PUNCT:
        return PUNCT[char], False
    if char.lower() in LETTERS:
        return LETTERS[char.lower()], char.isupper()
    raise SystemExit(f"evdev-input.py: no key for {char!r}")


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    action, fifo = sys.argv[1], sys.argv[2]
    with open(fifo, "wb", buffering=0) as raw:
        out = __import__("io").BufferedWriter(raw)
        if action in ("keys", "text"):
            for char in sys.argv[3]:
                press(out, *code_of(char))
            if action == "keys":
                press(out, NAMED["enter"])
        elif action == "key":
            press(out, NAMED[sys.argv[3]])
        elif action == "corner":
            # Qt's evdev mouse drops the first move it reads (it has no
            # position to move from yet): a one-pixel one goes first, in a
            # read of its own.
            event(out, EV_REL, REL_X, 1)
            event(out, EV_SYN, 0, 0)
            out.flush()
            time.sleep(0.2)
            # The pointer stops at the screen's edges.
            event(out, EV_REL, REL_X, 100000)
            event(out, EV_REL, REL_Y, -100000)
            event(out, EV_SYN, 0, 0)
            out.flush()
            time.sleep(0.2)
            event(out, EV_KEY, BTN_LEFT, 1)
            event(out, EV_SYN, 0, 0)
            out.flush()
            time.sleep(0.1)
            event(out, EV_KEY, BTN_LEFT, 0)
            event(out, EV_SYN, 0, 0)
            out.flush()
        else:
            raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
