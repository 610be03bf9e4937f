"""Placement constants the program hard-codes for each model.

The pictures must agree with these numbers exactly, so the generator, the
composed preview and the checker all read them from here or restate them.
"""

MODELS = {
    0: dict(name="kneels", size=(150, 99), cloth_pos=(22, 27), cloth_size=(47, 60),
            eye_pos=(45, 18), eye_size=(24, 9), mouth_pos=(51, 27), mouth_size=(14, 4),
            tint_divisor=100, cloth_opacity=7, ppm=7874, anchor_offset=(2, 11)),
    1: dict(name="sits", size=(158, 126), cloth_pos=(37, 29), cloth_size=(43, 59),
            eye_pos=(44, 15), eye_size=(21, 9), mouth_pos=(51, 24), mouth_size=(11, 4),
            tint_divisor=150, cloth_opacity=5, ppm=2835, anchor_offset=(11, 27)),
}



def scaled(n, k):
    """Model n's table for its pictures rendered at k times the size: every
    position and size times k, and k times the pixels per metre, so the
    stored resolution still says how large she is in inches."""
    g = dict(MODELS[n])
    for key in ("size", "cloth_pos", "cloth_size", "eye_pos", "eye_size", "mouth_pos", "mouth_size",
                "anchor_offset"):
        g[key] = tuple(v * k for v in g[key])
    g["ppm"] = MODELS[n]["ppm"] * k
    return g


DEFAULT_CLOTH_COLOUR = 10843246  # 0x00BBGGRR

ABOUT_SIZE = (266, 105)
ABOUT_FRAME = (66, 66, 66)
ABOUT_BAND_ROWS = (85, 98)   # inclusive; the version text is drawn here
PALETTE_SIZE = 104
