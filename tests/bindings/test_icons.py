"""Icons and picture files through the Python module: .ico files with several images loaded
and saved byte for byte, ImageData24's pixels of an icon the test built, icon groups of a PE
file the test built, PCX pictures decoded to the pixels encoded, and the BMP header numbers."""

import ctypes
import os
import struct
import unittest

from support import private_root

_ROOT = private_root("zorbel-python-icons-")

import zorbel  # noqa: E402  (after the environment is set)


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def icon_image(width, height, bits, seed):
    """A DIB icon image: header, colour table, pattern pixels, mask with the top-left quarter
    transparent (those colour pixels black, as icon editors store them)."""
    colours = 1 << bits if bits <= 8 else 0
    colour_row, mask_row = row_bytes(width * bits), row_bytes(width)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, 0, 0)
    table = b"".join(struct.pack("<I", (i * 0x123457 + seed) & 0xFFFFFF) for i in range(colours))
    pixels, mask = bytearray(colour_row * height), bytearray(mask_row * height)
    for stored in range(height):
        for col in range(width):
            transparent = stored >= height - height // 2 and col < width // 2
            if transparent:
                mask[stored * mask_row + col // 8] |= 0x80 >> (col % 8)
            elif bits >= 24:
                size = bits // 8
                at = stored * colour_row + size * col
                pixels[at:at + size] = bytes(((seed + stored * 7 + col * 13 + k * 50) & 0xFF) for k in range(size))
            else:
                bit = col * bits
                value = (seed + stored + col) & ((1 << bits) - 1)
                pixels[stored * colour_row + bit // 8] |= value << (8 - bits - bit % 8)
    return header + table + bytes(pixels) + bytes(mask)


def directory_entry(image, offset=None):
    width, height2, bits = struct.unpack_from("<ii", image, 4) + (struct.unpack_from("<H", image, 14)[0],)
    colours = {1: 2, 4: 16}.get(bits, 0)
    fields = (width & 0xFF, (height2 // 2) & 0xFF, colours, 0, 1, bits, len(image))
    if offset is None:
        return struct.pack("<BBBBHHI", *fields)
    return struct.pack("<BBBBHHII", *fields, offset)


def ico_file(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image in images:
        out += directory_entry(image, offset)
        offset += len(image)
    return out + b"".join(images)


def resource_section(resources, rva):
    """resources: {type: {name: bytes}}, keys int or str; one language (0x409) each."""
    def ordered(keys):
        return sorted((k for k in keys if isinstance(k, str))) + sorted(k for k in keys if isinstance(k, int))

    def dir_size(n):
        return 16 + 8 * n

    types = ordered(resources)
    names = [(t, n) for t in types for n in ordered(resources[t])]
    level1 = dir_size(len(types))
    name_dirs, at = {}, level1
    for t in types:
        name_dirs[t] = at
        at += dir_size(len(resources[t]))
    lang_dirs = {}
    for key in names:
        lang_dirs[key] = at
        at += dir_size(1)
    leaves = {}
    for key in names:
        leaves[key] = at
        at += 16
    strings = {}
    for key in [k for k in types if isinstance(k, str)] + [n for _, n in names if isinstance(n, str)]:
        if key not in strings:
            strings[key] = at
            at += 2 + 2 * len(key)
    data = {}
    at = (at + 7) & ~7
    for key in names:
        data[key] = at
        at += (len(resources[key[0]][key[1]]) + 7) & ~7
    out = bytearray(at)

    def key_field(key):
        return (0x80000000 | strings[key]) if isinstance(key, str) else key

    def directory(offset, keys, child):
        named = sum(isinstance(k, str) for k in keys)
        struct.pack_into("<HH", out, offset + 12, named, len(keys) - named)
        for i, key in enumerate(keys):
            struct.pack_into("<II", out, offset + 16 + 8 * i, key_field(key), child(key))

    directory(0, types, lambda t: 0x80000000 | name_dirs[t])
    for t in types:
        directory(name_dirs[t], ordered(resources[t]), lambda n, t=t: 0x80000000 | lang_dirs[(t, n)])
    for key in names:
        struct.pack_into("<HHII", out, lang_dirs[key] + 12, 0, 1, 0x409, leaves[key])
        payload = resources[key[0]][key[1]]
        struct.pack_into("<II", out, leaves[key], rva + data[key], len(payload))
        out[data[key]:data[key] + len(payload)] = payload
    for key, offset in strings.items():
        struct.pack_into("<H", out, offset, len(key))
        out[offset + 2:offset + 2 + 2 * len(key)] = key.encode("utf-16-le")
    return bytes(out)


def pe_file(resources, is64=False):
    rva, raw = 0x1000, 0x200
    section = resource_section(resources, rva)
    raw_size = (len(section) + 0x1FF) & ~0x1FF
    optional_size = 240 if is64 else 224
    out = bytearray(raw + raw_size)
    out[0:2] = b"MZ"
    struct.pack_into("<I", out, 0x3C, 0x40)
    out[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", out, 0x44, 0x8664 if is64 else 0x14C, 1, 0, 0, 0, optional_size, 0x2102)
    optional = 0x58
    struct.pack_into("<H", out, optional, 0x20B if is64 else 0x10B)
    count_field, directories = (108, 112) if is64 else (92, 96)
    struct.pack_into("<I", out, optional + count_field, 16)
    struct.pack_into("<II", out, optional + directories + 16, rva, len(section))
    header = optional + optional_size
    struct.pack_into("<8sIIIIIIHHI", out, header, b".rsrc", len(section), rva, raw_size, raw, 0, 0, 0, 0, 0x40000040)
    out[raw:raw + len(section)] = section
    return bytes(out)


def icon_group_resources(images, first_number):
    group = struct.pack("<HHH", 0, 1, len(images))
    icons = {}
    for i, image in enumerate(images):
        group += directory_entry(image) + struct.pack("<H", first_number + i)
        icons[first_number + i] = image
    return group, icons


def rle(data):
    out, i = bytearray(), 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 63 and data[i + run] == data[i]:
            run += 1
        if run > 1 or data[i] >= 0xC0:
            out.append(0xC0 | run)
        out.append(data[i])
        i += run
    return bytes(out)


def pcx_header(planes, width, height, bytes_per_line):
    header = bytearray(128)
    header[0:4] = bytes((10, 5, 1, 8))
    struct.pack_into("<hhhh", header, 4, 0, 0, width - 1, height - 1)
    header[65] = planes
    struct.pack_into("<H", header, 66, bytes_per_line)
    return bytes(header)


class Files(unittest.TestCase):
    def path(self, name, data=None):
        path = os.path.join(_ROOT, name)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        return path

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()


def dib_pixels(dib):
    """The DIBSection's pixels as rows of (red, green, blue), top row first."""
    stride, width, height = dib.BytesPerScanLine, dib.Width, dib.Height
    raw = ctypes.string_at(dib.DIBSectionBitsPtr, stride * height)
    rows = []
    for y in range(height):
        line = raw[(height - 1 - y) * stride:]
        rows.append([(line[3 * x + 2], line[3 * x + 1], line[3 * x]) for x in range(width)])
    return rows


class IconFiles(Files):
    def test_icons_with_several_images_load_and_save_byte_for_byte(self):
        original = ico_file([icon_image(16, 16, 1, 1), icon_image(16, 16, 4, 2), icon_image(32, 32, 8, 3),
                             icon_image(24, 24, 24, 4), icon_image(32, 32, 32, 5)])
        icon = zorbel.CreateObject("ZorbelKit.FileIcon")
        self.assertTrue(icon.IsAnIconFile(self.path("multi.ico", original)))
        self.assertTrue(icon.LoadIcon(self.path("multi.ico")))
        self.assertEqual(icon.ImageCount, 5)
        self.assertEqual([icon.ImageWidth(i) for i in range(1, 6)], [16, 16, 32, 24, 32])
        self.assertEqual([icon.ImageColourCount(i) for i in range(1, 5)], [2, 16, 256, 16777216])
        self.assertEqual(icon.ImageSize(3), 40 + 1024 + 32 * 32 + 4 * 32)
        self.assertTrue(icon.SaveIcon(self.path("copy.ico")))
        self.assertEqual(self.read(self.path("copy.ico")), original)
        self.assertEqual(icon.Filename, self.path("copy.ico"))

        icon.RemoveImage(2)
        icon.AddImage(48, 48, 256)
        self.assertTrue(icon.SaveIcon())
        edited = zorbel.CreateObject("ZorbelKit.FileIcon")
        self.assertTrue(edited.LoadIcon(self.path("copy.ico")))
        self.assertEqual([edited.ImageWidth(i) for i in range(1, 6)], [16, 32, 24, 32, 48])

    def test_added_images_take_room_for_the_colours_asked(self):
        # (width, height, colour count asked, bytes of the image, colour count it reports)
        cases = [(32, 32, 16, 40 + 64 + 512 + 128, 16), (16, 16, 2, 40 + 8 + 64 + 64, 2),
                 (32, 32, 0, 40 + 3072 + 128, 16777216), (32, 32, 16777216, 40 + 3072 + 128, 16777216),
                 (8, 8, 3, 40 + 12 + 192 + 32, 16777216), (8, 8, -1, 40 + 192 + 32, 16777216)]
        for width, height, asked, size, reported in cases:
            with self.subTest(asked=asked):
                icon = zorbel.CreateObject("ZorbelKit.FileIcon")
                self.assertEqual(icon.AddImage(width, height, asked), 0)
                self.assertEqual((icon.ImageSize(1), icon.ImageColourCount(1)), (size, reported))
                self.assertTrue(icon.SaveIcon(self.path("added.ico")))
                self.assertEqual(len(self.read(self.path("added.ico"))), 22 + size)

    def test_load_errors_carry_number_description_and_source(self):
        truncated = ico_file([icon_image(16, 16, 4, 1)])[:-10]
        icon = zorbel.CreateObject("ZorbelKit.FileIcon")
        with self.assertRaises(zorbel.Error) as caught:
            icon.LoadIcon(self.path("cut.ico", truncated))
        self.assertEqual(caught.exception.number, -2147220454)
        self.assertEqual(caught.exception.description, "Failed to load icon: Icon Images Array is Corrupt.")
        self.assertEqual(caught.exception.source, "Zorbel.cFileIcon")
        self.assertEqual(icon.ImageCount, 0)

    def test_image_data24_gives_the_pixels_and_transparency_of_an_icon(self):
        width, height = 7, 6
        image = icon_image(width, height, 24, 90)
        icon = zorbel.CreateObject("ZorbelKit.FileIcon")
        self.assertTrue(icon.LoadIcon(self.path("one.ico", ico_file([image]))))
        handle = icon.IconHandle(0, 1)
        self.assertNotEqual(handle, 0)
        data = zorbel.CreateObject("ZorbelKit.ImageData24")
        self.assertTrue(data.ReadHIcon(handle))
        self.assertEqual((data.Width, data.Height), (width, height))

        expected, transparent = [], []
        colour_row, mask_row = row_bytes(24 * width), row_bytes(width)
        for row in range(height):
            stored = height - 1 - row
            at = 40 + stored * colour_row
            expected.append([(image[at + 3 * c + 2], image[at + 3 * c + 1], image[at + 3 * c]) for c in range(width)])
            mask_at = 40 + colour_row * height + stored * mask_row
            transparent.append([bool(image[mask_at + c // 8] & (0x80 >> (c % 8))) for c in range(width)])

        dib = zorbel.CreateObject("ZorbelKit.DIBSection")
        self.assertTrue(dib.Create(width, height))
        data.DrawImageSimple(dib.hDC, -1, -1)  # the top-left pixel lands at (TLeft + 1, TTop + 1)
        self.assertEqual(dib_pixels(dib), expected)

        combined = zorbel.CreateObject("ZorbelKit.ImageData24")
        self.assertTrue(combined.ReadHIconCombined(handle))
        combined.DrawImageSimple(dib.hDC, -1, -1)
        over_white = [[(255, 255, 255) if transparent[r][c] else expected[r][c] for c in range(width)]
                      for r in range(height)]
        self.assertEqual(dib_pixels(dib), over_white)
        self.assertTrue(transparent[0][0] and not transparent[height - 1][width - 1])

    def test_icon_groups_of_a_pe_file(self):
        images = [icon_image(32, 32, 4, 1), icon_image(16, 16, 4, 2), icon_image(32, 32, 8, 3)]
        numbered, icons = icon_group_resources(images, 1)
        named, named_icons = icon_group_resources([icon_image(48, 48, 24, 4)], 10)
        icons.update(named_icons)
        for is64 in (False, True):
            exe = self.path("app%d.exe" % is64, pe_file({14: {1: numbered, "MAINICON": named}, 3: icons}, is64))
            icon = zorbel.CreateObject("ZorbelKit.FileIcon")
            self.assertTrue(icon.LoadIconFromEXE(exe, 1))
            self.assertEqual(icon.ResourceID, 1)
            self.assertEqual([icon.ImageSize(i) for i in (1, 2, 3)], [744, 296, 2216])
            self.assertTrue(icon.SaveIcon(self.path("group.ico")))
            self.assertEqual(self.read(self.path("group.ico")), ico_file(images))
            self.assertTrue(icon.LoadIconFromEXE(exe, lpName="MainIcon"))
            self.assertEqual(icon.ResourceID, "MainIcon")
            self.assertEqual((icon.ImageCount, icon.ImageWidth(1)), (1, 48))
            with self.assertRaises(zorbel.Error) as caught:
                icon.LoadIconFromEXE(exe, 7)
            self.assertEqual(caught.exception.description, "Can't find resource.")


class PictureFiles(Files):
    def picture_pixels(self, picture):
        dib = zorbel.CreateObject("ZorbelKit.DIBSection")
        dib.CreateFromPicture(picture)
        return dib_pixels(dib)

    def test_true_colour_pcx_of_odd_width_decodes_to_the_pixels_encoded(self):
        width, height = 5, 3
        pixels = [[((x * 50) & 0xFF, (y * 90) & 0xFF, (x * y * 30 + 7) & 0xFF) for x in range(width)]
                  for y in range(height)]
        line = width + 1
        data = pcx_header(3, width, height, line)
        for row in pixels:
            for channel in range(3):
                data += rle(bytes(p[channel] for p in row) + b"\0")
        picture = zorbel.ToolsC.LoadPicturePCX(self.path("true.pcx", data))
        self.assertEqual((picture.Width, picture.Height), (width, height))
        self.assertEqual(self.picture_pixels(picture), pixels)

        # The decoding buffer has one spare byte behind the last scan line; more data overruns it.
        spare = zorbel.ToolsC.LoadPicturePCX(self.path("spare.pcx", data + b"\xc1\x00"))
        self.assertEqual(self.picture_pixels(spare), pixels)
        with self.assertRaises(zorbel.Error) as caught:
            zorbel.ToolsC.LoadPicturePCX(self.path("longer.pcx", data + b"\xc2\x00"))
        self.assertEqual(caught.exception.number, 9)

    def test_256_colour_pcx_decodes_through_its_palette(self):
        width, height = 4, 2
        indices = [[0, 1, 2, 2], [3, 3, 3, 1]]
        palette = bytearray(768)
        for i, rgb in enumerate([(10, 20, 30), (200, 100, 0), (0, 0, 255), (255, 255, 255)]):
            palette[3 * i:3 * i + 3] = bytes(rgb)
        data = pcx_header(1, width, height, width) + b"".join(rle(bytes(r)) for r in indices) + b"\x0c" + palette
        picture = zorbel.ToolsC.LoadPicturePCX(self.path("indexed.pcx", data))
        self.assertEqual(picture.Type, 1)
        self.assertEqual(self.picture_pixels(picture),
                         [[tuple(palette[3 * i:3 * i + 3]) for i in row] for row in indices])
        self.assertIsNone(zorbel.ToolsC.LoadPicturePCX(self.path("missing.pcx")))

    def test_bmp_header_numbers(self):
        header = b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + struct.pack("<IiiHH", 40, 640, -480, 1, 24) + bytes(24)
        result = zorbel.ToolsC.GetBitmapInfoMain(self.path("x.bmp", header), 0, 0, 0)
        self.assertEqual(result[-3:], (640, -480, 24))
        unchanged = zorbel.ToolsC.GetBitmapInfoMain(self.path("x.png", b"\x89PNG\r\n\x1a\n" + bytes(60)), 1, 2, 3)
        self.assertEqual(unchanged[-3:], (1, 2, 3))
        for path, number in ((self.path("none.bmp"), 53), (_ROOT, 75)):  # file not found, path/file access
            with self.subTest(path=path), self.assertRaises(zorbel.Error) as caught:
                zorbel.ToolsC.GetBitmapInfoMain(path, 0, 0, 0)
            self.assertEqual(caught.exception.number, number)


if __name__ == "__main__":
    unittest.main()
