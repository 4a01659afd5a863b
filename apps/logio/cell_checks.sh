#!/bin/sh
# Cells of real lists imported with import-cells, then a log that names them
# as serving cells: logio rows shows each row's distance to its serving cell's
# site. The metres expected are GeographicLib's WGS-84 geodesic from the
# site (as the list gives it) to the record's fix.
#   cell_checks.sh LOGIO BOOKS_SCRIPT LOG_JSONL WORKDIR
set -u
logio=$1
make_books=$2
jsonl=$3
dir=$4
rm -rf "$dir"
mkdir -p "$dir"
failed=0
p="$dir/proj"

/usr/bin/python3 "$make_books" "$dir/books" || { echo "FAIL: make_books"; exit 1; }
"$logio" project init "$p" >/dev/null || exit 1
for args in "--sheet TD" "--protocol gsm --sheet GSM" "--protocol lte --sheet LTE"; do
    # shellcheck disable=SC2086
    "$logio" import-cells "$p" "$dir/books/sites.xlsx" $args >"$dir/stdout" 2>&1 ||
        { echo "FAIL: import-cells $args"; cat "$dir/stdout"; exit 1; }
done
"$logio" gen-log --from "$jsonl" "$dir/drive.log" >/dev/null || { echo "FAIL: gen-log"; exit 1; }
"$logio" import "$p" "$dir/drive.log" >/dev/null 2>&1 || { echo "FAIL: import"; exit 1; }

distances() { # what, stream, IE, expected "key metres" lines (-255: no site, as stored)
    what=$1
    stream=$2
    ie=$3
    expected=$4
    if ! "$logio" rows "$p" --stream "$stream" --ies "CellID,$ie" --format tsv --raw >"$dir/stdout" \
        2>"$dir/stderr"; then
        echo "FAIL: $what"
        sed 's/^/  got: /' "$dir/stderr" | head -5
        failed=1
        return
    fi
    # Rows in order against the expected lines; within a millimetre (the
    # value is kept as a float) or exactly -255.
    if printf '%s\n' "$expected" | awk -F'\t' '
        NR == FNR { want[NR] = $0; n = NR; next }
        FNR == 1 { next }
        {
            split(want[FNR - 1], w, " ")
            got = $NF + 0
            if (w[2] == -255 ? got != -255 : (got - w[2] > 0.001 + w[2] * 1e-6 || w[2] - got > 0.001 + w[2] * 1e-6)) {
                print "  row " FNR - 1 ": " $0 " (want " w[2] ")"
                bad = 1
            }
            rows++
        }
        END { if (rows != n) { print "  " rows " rows, want " n; bad = 1 } exit bad }
    ' - "$dir/stdout"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        failed=1
    fi
}

# TD-SCDMA: two French cells, a GSM cell's CI (no TD-SCDMA site) and a cell
# whose longitude the workbook gives as "n/a".
distances "TD-SCDMA rows: distance to the serving cell (2387)" "drive_QVM8110_TD(1)" \
    ServCellDistance "8653445 765.3508
26486747 725.2067
26477517 1181.3365
17939 -255
26487096 -255"
# LTE: the German cells by their cell identity. CellID is no LTE IE: the
# key column of the expected lines is only a label here.
distances "LTE rows: distance to the serving cell (2382)" "drive_CYIT_TCN860DT_LTE(5)" \
    LTE_ServCellDistance "10335745 763.9479
51245825 1218.0682"

exit $failed
