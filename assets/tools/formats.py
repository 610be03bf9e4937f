"""Byte-exact writers for the picture files the program embeds.

The files are written by hand rather than by an imaging library so that
every chunk and header field is ours: the checker can then demand exact
formats, and a second run of the generator yields identical bytes.
"""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, channels, pixels, px_per_metre):
    """pixels: bytes of height*width*channels, top row first.

    channels 3 gives colour type 2 (RGB), 4 gives colour type 6 (RGBA);
    always 8 bits, no interlace, one pHYs chunk and nothing else optional.
    """
    colour_type = {3: 2, 4: 6}[channels]
    stride = width * channels
    assert len(pixels) == stride * height
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter "none": keeps output independent of heuristics
        raw += pixels[y * stride:(y + 1) * stride]
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    phys = struct.pack(">IIB", px_per_metre, px_per_metre, 1)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"pHYs", phys)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def bmp24_bytes(width, height, rgb):
    """rgb: bytes of height*width*3, top row first; stored bottom-up as BGR."""
    row_len = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        bgr = bytearray(len(row))
        bgr[0::3] = row[2::3]
        bgr[1::3] = row[1::3]
        bgr[2::3] = row[0::3]
        data += bgr + b"\0" * (row_len - width * 3)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + bytes(data)


def ico8_bytes(palette, indices, size=32):
    """One size x size icon, 8 bits per pixel, 256-entry table, clear AND mask.

    palette: list of up to 256 (r, g, b); indices: bytes of size*size, top row first.
    """
    assert len(palette) <= 256 and len(indices) == size * size
    table = bytearray()
    for r, g, b in list(palette) + [(0, 0, 0)] * (256 - len(palette)):
        table += bytes((b, g, r, 0))
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        xor += indices[y * size:(y + 1) * size]  # 32 bytes a row: already 4-aligned
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    # Height is doubled: the image holds the colour bitmap and the mask.
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, len(xor) + len(and_mask), 0, 0, 256, 0)
    image = info + bytes(table) + bytes(xor) + and_mask
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(image), 6 + 16)
    return head + entry + image
