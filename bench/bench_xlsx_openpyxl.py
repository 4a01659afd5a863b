#!/usr/bin/python3
"""openpyxl write-only peer of bench_xlsx: ROWS x 25 cells of the same texts, split
at 65535 rows, numbers where the text is one. Prints the seconds of the writing."""
import sys
import time
from openpyxl import Workbook

rows, path = int(sys.argv[1]), sys.argv[2]
COLS, SHEET = 25, 65535


def value(r, c):
    if c == 0:
        return "2024-03-05 %02d:%02d:%02d" % ((r // 3600) % 24, (r // 60) % 60, r % 60)
    if c <= 20:
        # The C benchmark writes these texts as numbers.
        return float("%d.%d" % (-((r * 7 + c * 13) % 120), (r + c) % 10))
    return "Cell_%d_%d" % (r % 977, c)


title = ["Param%d" % c for c in range(COLS)]
data = [[value(r, c) for c in range(COLS)] for r in range(1, rows + 1)]
start = time.perf_counter()
book = Workbook(write_only=True)
first, part = 0, 1
while first < rows:
    ws = book.create_sheet("T_%d" % part)
    ws.freeze_panes = "B2"
    ws.append(title)
    for row in data[first:first + SHEET - 1]:
        ws.append(row)
    first += SHEET - 1
    part += 1
book.save(path)
print(time.perf_counter() - start)
