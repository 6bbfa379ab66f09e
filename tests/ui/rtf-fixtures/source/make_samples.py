#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the hand-made RTF samples of tests/ui/rtf-fixtures/ in the markup two kinds of writer
use: wordpad-codepages.rtf as WordPad's RichEdit writes a multilingual page (each font in its own
charset, its letters as \\'hh in that code page, \\uN only for what the code page lacks, Symbol
bullets), word-markup.rtf as Word writes styles, tables, pictures and footnotes (no \\wbitmap
picture: LibreOffice 7.4 refuses a whole file that holds one, so that kind is in the unit tests
only), and mac-dos-codepages.rtf with the Mac and DOS code pages. The pictures are the ones in
lo-pictures.fodt. Run it again after changing it; the samples are committed."""

import base64
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)


def escape_ascii(ch):
    return "\\" + ch if ch in "\\{}" else ch


def encoded(text, codepage):
    """Text as RichEdit writes it in a font of the code page: ASCII as it is, other letters as
    \\'hh bytes of the code page, and \\uN? for the ones the code page lacks."""
    out = []
    for ch in text:
        if ord(ch) < 0x80:
            out.append(escape_ascii(ch))
            continue
        try:
            data = ch.encode(codepage)
            out.append("".join("\\'%02x" % b for b in data))
        except UnicodeEncodeError:
            value = ord(ch)
            out.append("\\u%d?" % (value - 65536 if value > 32767 else value))
    return "".join(out)


def pictures():
    source = open(os.path.join(HERE, "lo-pictures.fodt"), encoding="utf-8").read()
    blobs = re.findall(r"<office:binary-data>([^<]*)</office:binary-data>", source)
    return base64.b64decode(blobs[0]), base64.b64decode(blobs[1])


def hex_lines(data, width=64):
    text = data.hex()
    return "\n".join(text[i:i + width * 2] for i in range(0, len(text), width * 2))


def dib_8x4():
    """A 16-colour device-independent bitmap, 8 x 4: stripes of red, green, blue and yellow."""
    palette = [(0, 0, 255), (0, 160, 0), (255, 0, 0), (0, 220, 255)] + [(0, 0, 0)] * 12
    header = struct.pack("<IiiHHIIiiII", 40, 8, 4, 1, 4, 0, 16, 2835, 2835, 16, 0)
    colours = b"".join(bytes([b, g, r, 0]) for (b, g, r) in palette)
    rows = b"".join(bytes([(i << 4) | i] * 4) for i in range(4))  # bottom row first
    return header + colours + rows


def wmf_box():
    """A Windows metafile drawing a framed rectangle in a 1000 x 600 window."""
    records = [
        struct.pack("<IHhh", 5, 0x020B, 0, 0),        # SetWindowOrg
        struct.pack("<IHhh", 5, 0x020C, 600, 1000),   # SetWindowExt: height, width
        struct.pack("<IHhhhh", 7, 0x041B, 550, 950, 50, 50),  # Rectangle: bottom, right, top, left
        struct.pack("<IH", 3, 0),                     # end of file
    ]
    body = b"".join(records)
    words = (18 + len(body)) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, 7, 0) + body


def emf_box():
    """An enhanced metafile drawing a rectangle, 25.4 x 12.7 mm."""
    rectangle = struct.pack("<II4i", 43, 24, 10, 10, 86, 38)  # EMR_RECTANGLE in device pixels
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    size = 88 + len(rectangle) + len(eof)
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, 96, 48, 0, 0, 2540, 1270,
                         0x464D4520, 0x10000, size, 3, 1, 0, 0, 0, 0, 1024, 768, 271, 203)
    return header + rectangle + eof


# ---------------------------------------------------------------------------------------------
# WordPad

WORDPAD_FONTS = [
    (0, 238, "Calibri", "cp1250"),
    (1, 204, "Calibri", "cp1251"),
    (2, 2, "Symbol", None),
    (3, 161, "Calibri", "cp1253"),
    (4, 162, "Calibri", "cp1254"),
    (5, 186, "Calibri", "cp1257"),
    (6, 177, "Arial", "cp1255"),
    (7, 178, "Arial", "cp1256"),
    (8, 222, "Tahoma", "cp874"),
    (9, 163, "Times New Roman", "cp1258"),
    (10, 128, "MS Gothic", "cp932"),
    (11, 134, "SimSun", "cp936"),
    (12, 136, "MingLiU", "cp950"),
    (13, 129, "Malgun Gothic", "cp949"),
    (14, 0, "Courier New", "cp1252"),
]

WORDPAD_LINES = [
    (0, 1029, "Čeština: Příliš žluťoučký kůň úpěl ďábelské ódy."),
    (1, 1049, "Русский: Привет, мир! Съешь же ещё этих мягких французских булок."),
    (3, 1032, "Ελληνικά: Γειά σου κόσμε, ξεσκεπάζω την ψυχοφθόρα βδελυγμία."),
    (4, 1055, "Türkçe: Pijamalı hasta yağız şoföre çabucak güvendi; İstanbul."),
    (5, 1063, "Lietuvių: Įlinkdama fechtuotojo špaga sublykčiojusi pragręžė."),
    (6, 1037, "עברית: שלום עולם"),
    (7, 1025, "العربية: مرحبا بالعالم"),
    (8, 1054, "ไทย: สวัสดีชาวโลก"),
    (9, 1066, "Tiếng Việt: Xin chào thế giới"),
    (10, 1041, "日本語: こんにちは世界、表示"),
    (11, 2052, "简体中文: 你好，世界"),
    (12, 1028, "繁體中文: 你好，世界"),
    (13, 1042, "한국어: 안녕하세요 세계"),
    (14, 1033, "Western with a euro sign: 10 € – “quoted”."),
]


def wordpad():
    fonts = "".join("{\\f%d\\fnil\\fcharset%d %s;}" % (n, cs, name)
                    for (n, cs, name, _) in WORDPAD_FONTS)
    codepage = {n: cp for (n, _, _, cp) in WORDPAD_FONTS}
    out = [
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1029{\\fonttbl" + fonts + "}\n",
        "{\\colortbl ;\\red0\\green0\\blue255;\\red192\\green0\\blue0;}\n",
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \n",
        "\\pard\\sa200\\sl276\\slmult1\\cf2\\b\\f0\\fs32\\lang1029 "
        + encoded("Pravidla ve všech jazycích", "cp1250") + "\\cf0\\b0\\fs22\\par\n",
    ]
    for (font, lang, text) in WORDPAD_LINES:
        out.append("\\f%d\\lang%d %s\\par\n" % (font, lang, encoded(text, codepage[font])))
    # Bullets as WordPad writes them: the Symbol font's bullet, old-style list numbering.
    for item in ["Klasická kostka", "Rozšířené kostky", "Pausa"]:
        out.append("\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}"
                   "\\fi-360\\li720\\sa200\\sl276\\slmult1\\f0\\lang1029 "
                   + encoded(item, "cp1250") + "\\par\n")
    out.append("\\pard\\sa200\\sl276\\slmult1\\f0 " + encoded("Symboly: ", "cp1250")
               + "{\\f2 a b g p W \\'ae \\'de \\'b3 \\'a5 \\'b9 \\'d6}\\par\n")
    # Tab stops: left, centred and right, in twips from the margin.
    out.append("\\pard\\tx1440\\tqc\\tx4320\\tqr\\tx8640\\sa200\\f14\\lang1033 "
               "Num 4\\tab left\\tab 10\\tab 10 000\\par\n")
    # A picture WordPad keeps as a metafile: nothing here draws it; it leaves its box.
    metafile = wmf_box()
    out.append("\\pard\\sa200\\sl276\\slmult1\\f0\\lang1029 Metafile: "
               "{\\pict{\\*\\picprop}\\wmetafile8\\picw2117\\pich1323\\picwgoal1200\\pichgoal750 \n"
               + hex_lines(metafile) + "\n} " + encoded("konec.", "cp1250") + "\\par\n")
    out.append("}\n")
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Word

def word():
    png, jpeg = pictures()
    borders = ("\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 "
               "\\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 ")
    row_props = ("\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 "
                 "\\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 "
                 "\\trbrdrv\\brdrs\\brdrw10 \\trftsWidth1\\trautofit1\\trpaddl108\\trpaddr108"
                 "\\trpaddfl3\\trpaddft3\\trpaddfb3\\trpaddfr3\\tblind0\\tblindtype3 ")
    cell_para = ("\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault\\aspalpha"
                 "\\aspnum\\faauto\\adjustright\\rin0\\lin0 \\rtlch\\fcs1 \\af0\\afs24\\alang1025 "
                 "\\ltrch\\fcs0 \\f0\\fs24\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 ")

    def cell(text, bold=False):
        return "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 %s\\insrsid4262834 %s\\cell }" % (
            "\\b" if bold else "", text)

    def row(cells, header=False, shading=None, merges=None):
        """One row: its definition before the cells and again before \\row, as Word writes it."""
        merges = merges or {}
        edges = [1892, 6212, 9242]
        definition = "\\trowd \\irow0\\irowband0\\ltrrow\\ts11" + row_props
        if header:
            definition += "\\trhdr"
        for i, edge in enumerate(edges):
            definition += merges.get(i, "") + "\\clvertalt" + borders
            if shading:
                definition += "\\clcbpat%d" % shading
            definition += "\\cltxlrtb\\clftsWidth3\\clwWidth%d\\clshdrawnil \\cellx%d" % (
                edge - (edges[i - 1] if i else -108), edge)
        return (definition + "\n" + cell_para + "".join(cells) + "\n"
                "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\intbl"
                "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 "
                "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid4262834 " + definition + "\\row }\n")

    def nested_row(key, action):
        return ("\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\itap2\\wrapdefault "
                "\\f0\\fs20 {\\insrsid4262834 %s\\nestcell }{\\insrsid4262834 %s\\nestcell }"
                "\\pard\\plain \\ltrpar\\intbl\\itap2 {\\*\\nesttableprops\\trowd \\irow0"
                "\\irowband0\\ltrrow\\ts11\\trgaph108\\trleft0\\trbrdrt\\brdrs\\brdrw10 "
                "\\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 "
                "\\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 \\trpaddl108\\trpaddr108"
                "\\trpaddfl3\\trpaddfr3 " + borders + "\\cellx1200" + borders + "\\cellx2900"
                "\\nestrow}{\\nonesttables\\par }\n") % (key, action)

    # The middle cell of the third row: a paragraph, a table of its own, a paragraph.
    keys_cell = ("{\\insrsid4262834 Keys:\\par }\n" + nested_row("Num 4", "left")
                 + nested_row("Num 6", "right") + cell_para + cell("(keypad)"))

    out = [
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch0"
        "\\stshfhich0\\stshfbi0\\deflang1033\\deflangfe1033\\themelang1033\\themelangfe0"
        "\\themelangcs0{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose "
        "02020603050405020304}Times New Roman;}{\\f1\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose "
        "020b0604020202020204}Arial;}\n{\\f2\\fbidi \\fmodern\\fcharset0\\fprq1{\\*\\panose "
        "02070309020205020404}Courier New;}{\\f3\\fbidi \\froman\\fcharset2\\fprq2{\\*\\panose "
        "05050102010706020507}Symbol;}{\\f38\\fbidi \\froman\\fcharset238\\fprq2 Times New Roman "
        "CE;}{\\f39\\fbidi \\froman\\fcharset204\\fprq2 Times New Roman Cyr;}}\n",
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
        "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
        "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;"
        "\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
        "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
        "\\red217\\green226\\blue243;\\red31\\green56\\blue100;}\n",
        "{\\*\\defchp \\f0\\fs24 }{\\*\\defpap \\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha"
        "\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 }\\noqfpromote \n",
        "{\\stylesheet{\\ql \\li0\\ri0\\sa120\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
        "\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 "
        "\\f0\\fs24\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext0 \\sqformat "
        "\\spriority0 Normal;}\n",
        "{\\s1\\ql \\li0\\ri0\\sb240\\sa60\\keepn\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
        "\\outlinelevel0\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\ab\\af1\\afs32\\alang1025 "
        "\\ltrch\\fcs0 \\b\\f1\\fs32\\cf17\\lang1033\\langfe1033\\kerning32\\cgrid\\langnp1033"
        "\\langfenp1033 \\sbasedon0 \\snext0 \\slink15 \\sqformat \\spriority9 heading 1;}\n",
        "{\\*\\cs10 \\additive \\ssemihidden \\sunhideused \\spriority1 Default Paragraph Font;}\n",
        "{\\*\\ts11\\tsrowd\\trftsWidthB3\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddft3\\trpaddfb3"
        "\\trpaddfr3\\trcbpat1\\trcfpat1\\tblind0\\tblindtype3\\tsvertalt\\tsbrdrt\\tsbrdrl"
        "\\tsbrdrb\\tsbrdrr\\tsbrdrdgl\\tsbrdrdgr\\tsbrdrh\\tsbrdrv \\ql \\li0\\ri0\\sa160\\sl259"
        "\\slmult1\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0"
        "\\itap0 \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\f0\\fs22\\lang1033"
        "\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext11 \\ssemihidden \\sunhideused "
        "Normal Table;}\n",
        "{\\*\\cs15 \\additive \\b\\f2\\cf11 \\sbasedon10 \\spriority9 Code Char;}\n",
        "{\\s16\\qj \\li567\\ri567\\sa120\\sl360\\slmult1\\widctlpar\\wrapdefault\\itap0 \\rtlch"
        "\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 \\i\\f0\\fs24\\cf9 \\sbasedon0 \\snext16 Quote;}\n",
        "{\\s17\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\itap0 \\rtlch\\fcs1 \\af0\\afs20 \\ltrch"
        "\\fcs0 \\f0\\fs20 \\sbasedon0 \\snext17 footnote text;}\n",
        "{\\*\\cs18 \\additive \\super \\sbasedon10 footnote reference;}}\n",
        "{\\*\\rsidtbl \\rsid4262834}{\\mmathPr\\mmathFont34\\mbrkBin0}\n",
        "{\\info{\\title Glimmet rules}{\\author Word-style sample}}\n",
        "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\gutter0\\ltrsect \n",
        "\\widowctrl\\ftnbj\\aenddoc\\ftnnar\\aftnnrlc\\deftab720\\viewkind1\\viewscale100 \n",
        "\\sectd \\ltrsect\\linex0\\endnhere\\sectlinegrid360\\sectdefaultcl\\sftnbj \n",
        # A heading that takes its look from the style sheet alone.
        "\\pard\\plain \\ltrpar\\s1\\keepn\\outlinelevel0 {\\insrsid4262834 Glimmet: rules "
        "of the game}{\\insrsid4262834 \\par }\n",
        # A character style, a footnote, Word's quotes and a field.
        "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa120\\widctlpar\\wrapdefault\\itap0 \\rtlch\\fcs1 "
        "\\af0\\afs24 \\ltrch\\fcs0 \\f0\\fs24\\lang1033 {\\insrsid4262834 Press }"
        "{\\cs15\\insrsid4262834 Enter}{\\insrsid4262834  to start a game"
        "}{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs18\\super\\insrsid4262834 \\chftn {\\footnote "
        "\\ltrpar \\pard\\plain \\ltrpar\\s17\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\itap0 "
        "\\rtlch\\fcs1 \\af0\\afs20 \\ltrch\\fcs0 \\f0\\fs20 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
        "\\cs18\\super\\insrsid4262834 \\chftn }{\\insrsid4262834  Or click the Start picture.}}}"
        "{\\insrsid4262834 ; a \\'93full\\'94 well ends it \\endash  see "
        "{\\field{\\*\\fldinst {\\insrsid4262834  HYPERLINK \"https://example.org/\" }}"
        "{\\fldrslt {\\ul\\cf2\\insrsid4262834 the manual}}}.\\par }\n",
        "\\pard\\plain \\ltrpar\\s16\\qj \\li567\\ri567\\sa120\\sl360\\slmult1 {\\insrsid4262834 "
        "A quoted paragraph in the Quote style, one and a half lines apart, justified and "
        "indented on both sides, long enough to wrap onto a second line.\\par }\n",
    ]
    # Bullets as Word writes them: list text in the Symbol font.
    for item in ["Keypad 4 and 6 move the piece.", "Keypad 5 cycles its colours.",
                 "Keypad 0 drops it."]:
        out.append("{\\listtext\\pard\\plain\\ltrpar \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\f3"
                   "\\insrsid4262834 \\loch\\af3\\dbch\\af0\\hich\\f3 \\'b7\\tab}\\pard\\plain "
                   "\\ltrpar\\ql \\fi-360\\li720\\ri0\\sa60\\widctlpar\\wrapdefault\\ls1\\ilvl0 "
                   "\\f0\\fs24 {\\insrsid4262834 " + item + "\\par }\n")
    out += [
        "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa120\\sl-360\\slmult0\\tqc\\tx4680\\tqr\\tx9360"
        "\\f0\\fs24 {\\insrsid4262834 Exactly 18 pt\\tab centred\\tab right\\par }\n",
        "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa120\\f0\\fs24 {\\insrsid4262834 Scoring:\\par }\n",
        row([cell("Cells", True), cell("What happens", True), cell("Points", True)],
            header=True, shading=16),
        row([cell("3"), cell("A run of three in a row or a column vanishes."), cell("30")]),
        row([cell("4 or more"), keys_cell, cell("10 each")], merges={0: "\\clvmgf"}),
        row([cell(""), cell("An emptied well scores a bonus."), cell("200")],
            merges={0: "\\clvmrg"}),
    ]
    out.append(
        "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa120\\f0\\fs24 {\\insrsid4262834 PNG: }"
        "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}"
        "{\\sp{\\sn fFlipH}{\\sv 0}}}\\picscalex100\\picscaley100\\piccropl0\\piccropr0"
        "\\piccropt0\\piccropb0\\picw3175\\pich2117\\picwgoal1800\\pichgoal1200\\pngblip"
        "\\bliptag-1234{\\*\\blipuid ffffffffffffffffffffffffffffffff}\n" + hex_lines(png)
        + "}}{\\nonshppict{\\pict\\picscalex100\\picscaley100\\picw3175\\pich2117\\picwgoal1800"
        "\\pichgoal1200\\wmetafile8\\bliptag-1234\n" + hex_lines(wmf_box()) + "}}"
        "{\\insrsid4262834  JPEG at half its size: }"
        "{\\*\\shppict{\\pict\\picscalex50\\picscaley50\\picw2540\\pich2540\\picwgoal1440"
        "\\pichgoal1440\\jpegblip\n" + hex_lines(jpeg) + "}}\\par\n")
    out.append(
        "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa120\\f0\\fs24 {\\insrsid4262834 DIB: }"
        "{\\pict\\dibitmap0\\picw8\\pich4\\picwgoal960\\pichgoal480\n" + hex_lines(dib_8x4())
        + "}{\\insrsid4262834  EMF, not drawn: }{\\pict\\emfblip\\picw2540\\pich1270"
        "\\picwgoal1440\\pichgoal720\n" + hex_lines(emf_box()) + "}{\\insrsid4262834  end.}\\par\n")
    out.append("}\n")
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Mac and DOS

def mac_dos():
    lines = [
        (0, "mac_roman", "Mac Roman: Café crème brûlée, naïve façade, 1 € — “fine”."),
        (1, "mac_latin2", "Mac CE: Příliš žluťoučký kůň úpěl ďábelské ódy."),
        (2, "mac_cyrillic", "Mac Cyrillic: Привет, мир!"),
        (3, "mac_greek", "Mac Greek: Γειά σου κόσμε."),
        (4, "mac_turkish", "Mac Turkish: Çağ ışığı, İstanbul."),
        (5, "cp437", "DOS 437: ┌──┐ │ÇüéâäàåçêëèïîìÄÅ│ └──┘ ½ ¼ ±"),
        (6, "cp850", "DOS 850: Ñandú, ÀÉÎÕÜ, ß, Ø, ¾."),
        (7, "cp866", "DOS 866: Съешь же ещё этих мягких булок."),
    ]
    fonts = ("{\\f0\\froman\\fcharset77 Times;}{\\f1\\fswiss\\fcharset88 Helvetica CE;}"
             "{\\f2\\fswiss\\fcharset89 Helvetica CYR;}{\\f3\\fswiss\\fcharset85 Helvetica Greek;}"
             "{\\f4\\fswiss\\fcharset86 Helvetica Tur;}{\\f5\\fmodern\\cpg437 Courier New;}"
             "{\\f6\\fmodern\\cpg850 Courier New;}{\\f7\\fmodern\\cpg866 Courier New;}")
    out = ["{\\rtf1\\mac\\ansicpg10000\\deff0{\\fonttbl" + fonts + "}\n",
           "{\\colortbl;\\red0\\green0\\blue0;}\\paperw11900\\paperh16840\\margl1440\\margr1440\n",
           "\\pard\\plain \\sa120\\f0\\fs24 " + encoded("Mac and DOS code pages", "mac_roman")
           + "\\par\n"]
    for (font, codec, text) in lines:
        out.append("\\pard\\plain \\sa120\\f%d\\fs24 %s\\par\n" % (font, encoded(text, codec)))
    out.append("}\n")
    return "".join(out)


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="ascii", newline="\r\n") as f:
        f.write(text)


write("wordpad-codepages.rtf", wordpad())
write("word-markup.rtf", word())
write("mac-dos-codepages.rtf", mac_dos())
