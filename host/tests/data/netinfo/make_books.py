#!/usr/bin/python3
"""Builds the workbooks of the network-element import tests into OUTDIR.

Cells come from the real lists beside this script (see NOTICE); .xlsx files
are written by openpyxl, .xls files by xlwt, and the odd or broken ones are
put together by hand with zipfile.

    make_books.py OUTDIR [--bomb]
"""
import csv
import os
import sys
import zipfile
import zlib

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
MNC_OF_OPERATOR = {"TK": 1, "VF": 2, "O2": 3}  # from the list's file name, 262-01/-02/-03


def german_cells():
    with open(os.path.join(HERE, "Germany_262-01_-02_-03.csv"), newline="") as f:
        rows = list(csv.reader(f))
    header = ["MCC", "MNC"] + rows[0]
    out = []
    for name, lon, lat, pci, earfcn, eci, azimuth in rows[1:]:
        mnc = MNC_OF_OPERATOR[name.split("-")[0]]
        # PCI stays text, as the list writes it ("091").
        out.append([262, mnc, name, float(lon), float(lat), pci, int(earfcn), int(eci),
                    int(azimuth)])
    return header, out


def french_cells(radio, unique):
    with open(os.path.join(HERE, "towers_fr_excerpt.csv"), newline="") as f:
        rows = [r for r in csv.reader(f) if r and r[0] == radio]
    seen = set()
    out = []
    for r in rows:
        mcc, mnc, area, cell, lon, lat, rng = int(r[1]), int(r[2]), int(r[3]), int(r[4]), \
            float(r[6]), float(r[7]), int(r[8])
        if unique and cell in seen:
            continue
        seen.add(cell)
        name = "FR-%d-%d-%d" % (mnc, area, cell)
        out.append([mcc, mnc, area, cell, lon, lat, name, "SITE-%d-%d" % (mnc, area), None,
                    None, rng])
    return out


FR_GSM_HEADER = ["MCC", "MNC", "LAC", "CI", "Longitude", "Latitude", "CellName", "SiteName",
                 "BCCH", "BSIC", "Range"]
FR_UMTS_HEADER = ["MCC", "MNC", "LAC", "CI", "Longitude", "Latitude", "CellName", "SiteName",
                  "UARFCN", "CellParameterID", "Range"]


def write_xlsx(path, sheets):
    book = openpyxl.Workbook()
    book.remove(book.active)
    for title, header, rows in sheets:
        sheet = book.create_sheet(title)
        sheet.append(header)
        for row in rows:
            sheet.append(row)
    book.save(path)


def write_xls(path, sheets):
    book = xlwt.Workbook(encoding="utf-8")
    for title, header, rows in sheets:
        sheet = book.add_sheet(title)
        for c, text in enumerate(header):
            sheet.write(0, c, text)
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
    book.save(path)


def write_zip(path, members):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(name, data)


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Cells" sheetId="1" r:id="rId1"/></sheets></workbook>"""
RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/>
</Relationships>"""
STRINGS = """<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>CI</t></si><si><r><t>Cell</t></r><r><rPr><b/></rPr><t>Name</t></r><rPh><t>x</t></rPh></si>
<si><t xml:space="preserve"> 北京 A </t></si></sst>"""


def sheet_xml(rows_xml):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>%s</sheetData></worksheet>' % rows_xml)


def hand_members(sheet, strings=STRINGS):
    return [("[Content_Types].xml", CONTENT_TYPES), ("xl/workbook.xml", WORKBOOK),
            ("xl/_rels/workbook.xml.rels", RELS), ("xl/strings.xml", strings),
            ("xl/worksheets/sheet1.xml", sheet)]


# Every kind of cell value: shared (rich) text, inline text, numbers with
# exponent, booleans, formula text, an error, cells without references, an
# empty value, a gap of rows, a prefixed namespace.
HANDMADE = sheet_xml(
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
    '<c r="C1" t="inlineStr"><is><t>Flag</t></is></c><c t="str"><v>Note</v></c></row>'
    '<row r="2"><c r="A2"><v>1.5E3</v></c><c r="B2" t="s"><v>2</v></c>'
    '<c r="C2" t="b"><v>1</v></c><c r="D2" t="e"><v>#N/A</v></c></row>'
    '<row r="3"><c r="A3" t="n"><v>-7</v></c><c r="B3"/><c r="C3" t="b"><v>0</v></c>'
    '<c r="D3" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>'
    '<row r="6"><c r="B6" t="str"><f>A1</f><v>x&amp;y</v></c>'
    '<c r="C6" t="inlineStr"><is><t><![CDATA[a<b]]>&#x4E2D;&#20013;</t></is></c></row>')


def broken_books(out, bomb):
    good = os.path.join(out, "fr_cells.xlsx")
    with open(good, "rb") as f:
        data = f.read()
    with open(os.path.join(out, "truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    with open(os.path.join(out, "notbook.xlsx"), "w") as f:
        f.write("CI,LAC\n1,2\n")
    # One byte of the sheet's deflated data changed: a checksum or inflate error.
    crc = bytearray(data)
    with zipfile.ZipFile(good) as z:
        info = z.getinfo("xl/worksheets/sheet2.xml")
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    crc[start + info.compress_size // 2] ^= 0x55
    with open(os.path.join(out, "crc.xlsx"), "wb") as f:
        f.write(bytes(crc))
    write_zip(os.path.join(out, "handmade.xlsx"), hand_members(HANDMADE))
    deep = sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                     + "<x>" * 100 + "</x>" * 100)
    write_zip(os.path.join(out, "deep.xlsx"), hand_members(deep))
    doctype = ('<?xml version="1.0"?><!DOCTYPE lol [<!ENTITY a "aaaaaaaaaa">]>'
               '<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>&a;</t></is></c>'
               '</row></sheetData></worksheet>')
    write_zip(os.path.join(out, "doctype.xlsx"), hand_members(doctype))
    badref = sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                       '<row r="2"><c r="A2" t="s"><v>99</v></c></row>')
    write_zip(os.path.join(out, "badref.xlsx"), hand_members(badref))
    for name, rows in [("mismatch", '<row r="1"><c r="A1" t="s"><v>0</v></row>'),
                       ("entity", '<row r="1"><c r="A1" t="inlineStr"><is><t>&bogus;</t></is></c></row>'),
                       ("unquoted", '<row r=1><c r="A1"><v>1</v></c></row>')]:
        write_zip(os.path.join(out, name + ".xlsx"), hand_members(sheet_xml(rows)))
    bad_utf8 = sheet_xml('<row r="1"><c r="A1" t="inlineStr"><is><t>X</t></is></c></row>')
    write_zip(os.path.join(out, "utf8.xlsx"),
              hand_members(bad_utf8.encode().replace(b">X<", b">\xff\xfe<")))
    backwards = sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                          '<row r="3"><c r="A3"><v>1</v></c></row>'
                          '<row r="2"><c r="A2"><v>2</v></c></row>')
    write_zip(os.path.join(out, "backwards.xlsx"), hand_members(backwards))
    # A sheet that inflates to 2 MiB, and with --bomb one past the reader's
    # own bound: blanks after the title row, compressed a thousandfold.
    write_bomb(os.path.join(out, "bomb_small.xlsx"), 2 << 20)
    if bomb:
        write_bomb(os.path.join(out, "bomb.xlsx"), (512 << 20) + (1 << 20))


def write_bomb(path, size):
    head = sheet_xml('<row r="1"><c r="A1" t="s"><v>0</v></c></row>')
    cut = head.index("</sheetData>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in hand_members("")[:-1]:
            z.writestr(name, data)
        info = zipfile.ZipInfo("xl/worksheets/sheet1.xml")
        info.compress_type = zipfile.ZIP_DEFLATED
        with z.open(info, "w", force_zip64=True) as f:
            f.write(head[:cut].encode())
            block = b" " * (8 << 20)
            left = size
            while left > 0:
                f.write(block[:min(left, len(block))])
                left -= len(block)
            f.write(head[cut:].encode())


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    header, de = german_cells()
    readme = ("README", ["Source"], [["Henrocker/NSG-4G-celldb, CC0"]])
    de_sheets = [readme, ("Germany", header, de)]
    write_xlsx(os.path.join(out, "de_lte.xlsx"), de_sheets)
    write_xls(os.path.join(out, "de_lte.xls"), de_sheets)

    gsm = french_cells("GSM", False)
    umts = french_cells("UMTS", True)
    umts_all = french_cells("UMTS", False)
    fr_sheets = [("UMTS-all", FR_UMTS_HEADER, umts_all), ("UMTS", FR_UMTS_HEADER, umts),
                 ("GSM", FR_GSM_HEADER, gsm)]
    write_xlsx(os.path.join(out, "fr_cells.xlsx"), fr_sheets)
    write_xls(os.path.join(out, "fr_cells.xls"), fr_sheets)

    # GSM neighbours: each French GSM cell with the next one of its list.
    nbr_header = ["ServCellMCC", "ServCellMNC", "ServCellLAC", "ServCellCI", "NborCellMCC",
                  "NborCellMNC", "NborCellLAC", "NborCellCI"]
    nbrs = [a[0:4] + b[0:4] for a, b in zip(gsm, gsm[1:])]
    write_xlsx(os.path.join(out, "fr_gsm_nbr.xlsx"), [("Nbr", nbr_header, nbrs)])

    # TD-SCDMA cells with a CI typed as a word in sheet row 4.
    td = [r[:] for r in umts[:5]]
    td[2][3] = "n/a"
    write_xlsx(os.path.join(out, "td_text_ci.xlsx"), [("UMTS", FR_UMTS_HEADER, td)])

    # The sites of the serving-cell distances: the UMTS cells as TD-SCDMA
    # cells, one of them (26487096) with its position written as a word, the
    # GSM and the LTE cells, a sheet each.
    td_sites = [r[:] for r in umts]
    for r in td_sites:
        if r[3] == 26487096:
            r[4] = "n/a"
    write_xlsx(os.path.join(out, "sites.xlsx"),
               [("TD", FR_UMTS_HEADER, td_sites), ("GSM", FR_GSM_HEADER, gsm),
                ("LTE", header, de)])

    cpi_header = ["CustomCPIGroupID", "CellParameterID"]
    write_xlsx(os.path.join(out, "cpi.xlsx"),
               [("Groups", cpi_header, [[1, 0], [1, 127], [2, 64], [None, None], [3, 5]])])
    # Groups the import refuses: a code out of range, one code in two groups,
    # a row without its group.
    for name, rows in (("cpi_range", [[1, 0], [2, 128]]), ("cpi_twice", [[1, 5], [2, 5]]),
                       ("cpi_incomplete", [[1, 5], [None, 6], [0, 300]])):
        write_xlsx(os.path.join(out, name + ".xlsx"), [("Groups", cpi_header, rows)])

    broken_books(out, "--bomb" in sys.argv)


if __name__ == "__main__":
    main()
