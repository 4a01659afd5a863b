#!/usr/bin/python3
"""Prints what an independent reader (openpyxl) finds in a workbook, one fact a line:
sheet<TAB>name<TAB>frozen cell<TAB>last row<TAB>last column
width<TAB>column<TAB>width              (only for columns with a width set)
cell<TAB>ref<TAB>n|s|b<TAB>value<TAB>vertical alignment   (non-empty cells only)
"""
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for ws in book.worksheets:
    print("sheet\t%s\t%s\t%d\t%d" % (ws.title, ws.freeze_panes or "", ws.max_row, ws.max_column))
    for letter, dim in sorted(ws.column_dimensions.items()):
        if dim.customWidth:
            print("width\t%s\t%g" % (letter, dim.width))
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            v = cell.value
            kind = "b" if isinstance(v, bool) else ("n" if isinstance(v, (int, float)) else "s")
            text = ("%.15g" % v) if kind == "n" else str(v)
            print("cell\t%s\t%s\t%s\t%s" % (cell.coordinate, kind, text, cell.alignment.vertical or ""))
