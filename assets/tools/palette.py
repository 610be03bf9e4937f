"""The colour field of the palette popup, computed rather than drawn.

Whatever colour lies under the pointer becomes the cloth colour, so the
field is defined numerically: hue down the rows, grey -> light colour ->
pale grey across the columns, a grey ramp at the bottom, a black frame that
can never be picked (black is refused as a colour).
"""

SIZE = 104
LEFT_GREY = (130, 130, 130)
RIGHT_GREY = (220, 219, 219)
PURE_COL = 50            # where each row shows its hue at full strength
HIGH, LOW = 250, 144     # strongest and weakest component of the pure colour
HUE_ROWS = (2, 95)
RAMP_ROWS = (96, 101)
RAMP_LEFT, RAMP_MID, RAMP_RIGHT = 130, 128, 219
FIELD_COLS = (2, 101)


def _lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def pure_colour(hue):
    """hue in [0, 6): 0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta."""
    sector = int(hue) % 6
    f = hue - int(hue)
    up = LOW + (HIGH - LOW) * f
    down = HIGH - (HIGH - LOW) * f
    return tuple(int(round(c)) for c in [
        (HIGH, up, LOW), (down, HIGH, LOW), (LOW, HIGH, up),
        (LOW, down, HIGH), (up, LOW, HIGH), (HIGH, LOW, down)][sector])


def row_colour(colour, x):
    c0, c1 = FIELD_COLS
    if x <= PURE_COL:
        return _lerp(LEFT_GREY, colour, (x - c0) / (PURE_COL - c0))
    return _lerp(colour, RIGHT_GREY, (x - PURE_COL) / (c1 - PURE_COL))


def ramp_grey(x):
    c0, c1 = FIELD_COLS
    mid = (c0 + c1) / 2
    if x <= mid:
        v = RAMP_LEFT + (RAMP_MID - RAMP_LEFT) * (x - c0) / (mid - c0)
    else:
        v = RAMP_MID + (RAMP_RIGHT - RAMP_MID) * (x - mid) / (c1 - mid)
    v = int(round(v))
    return (v, v, v)


def pixels():
    """SIZE*SIZE*3 bytes, top row first."""
    out = bytearray()
    r0, r1 = HUE_ROWS
    for y in range(SIZE):
        for x in range(SIZE):
            if x < 2 or y < 2 or x >= SIZE - 2 or y >= SIZE - 2:
                out += b"\0\0\0"
            elif y <= r1:
                # The last row closes the circle back at red.
                hue = 6.0 * (y - r0) / (r1 - r0)
                out += bytes(row_colour(pure_colour(hue % 6.0), x))
            else:
                out += bytes(ramp_grey(x))
    return bytes(out)
