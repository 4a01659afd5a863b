#!/bin/sh
# logio streams, logio rows and export-xlsx on the streams a project keeps:
# a text file imported into a project is kept in an intermediate file and
# reloaded by later runs; refusals end with a message and a non-zero status.
#   stream_checks.sh LOGIO DATA WORKDIR
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
data=$2
dir=$3
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai
p="$dir/proj"
s=opencellid_carling_UnknownDevice

"$logio" project init "$p" >/dev/null || exit 1
"$logio" import-txt "$p" "$data/opencellid_carling.csv" --sep comma --date-format epoch-ms \
    --map measured_at=RecordTime,lat=Latitude,lon=Longitude,pci=PCI >/dev/null 2>&1 ||
    { echo "FAIL: import-txt"; exit 1; }
[ -f "$p/streams/text/opencellid_carling.ims" ] || { echo "FAIL: no kept file"; failed=1; }

check() { # what, pattern, command...
    what=$1
    pattern=$2
    shift 2
    if "$@" >"$dir/stdout" 2>"$dir/stderr" && grep -Eq -- "$pattern" "$dir/stdout"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        sed 's/^/  got: /' "$dir/stdout" "$dir/stderr" | head -20
        failed=1
    fi
}
check "streams lists the kept stream" \
    "^$s\$" "$logio" streams "$p"
grep -q '^  rows: *30$' "$dir/stdout" || { echo "FAIL: 30 rows"; failed=1; }
grep -Eq '^  time span: *2021-04-05 01:25:16.360 - 2021-04-05 01:27:53.326$' "$dir/stdout" ||
    { echo "FAIL: time span in local time"; failed=1; }
check "project show names the kept file and lists the streams" "^$s\$" \
    "$logio" project show "$p" --streams
grep -q 'kept streams streams/text/opencellid_carling.ims' "$dir/stdout" || { echo "FAIL: kept file shown"; failed=1; }
check "rows as tsv" '^2021-04-05 01:25:16.360	1	45.346115	-75.81608	96$' \
    "$logio" rows "$p" --stream "$s" --format tsv
[ "$(wc -l <"$dir/stdout")" -eq 31 ] || { echo "FAIL: 30 rows and a title"; failed=1; }
check "rows in a time span, chosen IEs, json" '^\{"RecordTime":"2021-04-05 01:25:21.542","Sync":2,"PCI":96,"Latitude":45.346176\}$' \
    "$logio" rows "$p" --stream "$s" --ies PCI,Latitude --from "2021-04-05 01:25:20" --to "2021-04-05 01:25:27" --format json
[ "$(wc -l <"$dir/stdout")" -eq 2 ] || { echo "FAIL: two rows in the span"; failed=1; }
check "rows as a table" '^\(30 row\(s\)\)$' "$logio" rows "$p" --stream "$s"
check "export-xlsx from the kept streams" 'out.xlsx: 1 worksheet' \
    "$logio" export-xlsx "$p" --stream "$s" --out "$dir/out.xlsx"

refuses() { # pattern, args...
    pattern=$1
    shift
    refused 20 "$pattern" "$logio" "$@" && echo "ok: refuses $*"
}
refuses "keeps no stream nothing \\(it keeps: $s\\)" rows "$p" --stream nothing
refuses 'no IE named NoSuchIE' rows "$p" --stream "$s" --ies NoSuchIE
refuses 'table, tsv or json' rows "$p" --stream "$s" --format xml
refuses 'takes a local time' rows "$p" --stream "$s" --from "yesterday"
refuses 'takes a local time' rows "$p" --stream "$s" --to "2021-02-30 10:00"
refuses 'lies after' rows "$p" --stream "$s" --from "2021-04-06" --to "2021-04-05"
refuses '不是工程目录' streams "$dir/nowhere"

# A damaged kept file: listing needs no rows, reading them is refused with a
# warning that names the stream, and project check --rows tells.
cp "$p/streams/text/opencellid_carling.ims" "$dir/kept.ims"
head -c 2000 "$dir/kept.ims" >"$p/streams/text/opencellid_carling.ims"
check "a damaged kept file still lists" "^$s\$" "$logio" streams "$p"
refuses 'could not be reloaded' rows "$p" --stream "$s"
grep -q '数据流 opencellid_carling_UnknownDevice 未导入' "$dir/stderr" || { echo "FAIL: warning"; failed=1; }
refuses 'missing or changed' project check "$p" --rows
grep -q "stream $s: could not be reloaded (the project recorded 30 rows)" "$dir/stdout" ||
    { echo "FAIL: project check --rows"; failed=1; }
rm "$p/streams/text/opencellid_carling.ims"
check "a missing kept file is reported" '^0 stream' "$logio" streams "$p"
grep -q 'not kept any more' "$dir/stderr" || { echo "FAIL: missing file reported"; failed=1; }
exit $failed
