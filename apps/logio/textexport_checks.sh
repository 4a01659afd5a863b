#!/bin/sh
# logio export-txt: a stream the project keeps and a stream of a generated
# log to text files through the wizard, read back by the text import; and the
# refusals (each ends with a non-zero status and a message, and leaves no file).
#   textexport_checks.sh LOGIO DATA WORKDIR
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
data=$2
dir=$3
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai

"$logio" project init "$dir/proj" >/dev/null || exit 1
"$logio" gen-log "$dir/drive.log" --kind cs --records 400 --handsets 2 --seed 7 >/dev/null || exit 1
p="$dir/proj"
l="$dir/drive.log"
gsm=drive_QVM8130_GSM\(2\)

# A text file imported into the project is kept there (a GSM stream, by
# its IEs); its stream goes out again with the same values.
"$logio" import-txt "$p" "$data/opencellid_carling.csv" --sep comma --date-format epoch-ms \
    --map measured_at=RecordTime,lat=Latitude,lon=Longitude,signal=RxLev,lac=GSM_LAC >/dev/null 2>&1 ||
    { echo "FAIL: import-txt"; exit 1; }
kept=opencellid_carling_UnknownDevice
"$logio" export-txt "$p" --stream "$kept" --params RxLev,GSM_LAC --sep semicolon --out "$dir/kept.txt" \
    >"$dir/stdout" 2>"$dir/stderr" || { echo "FAIL: kept stream"; cat "$dir/stderr"; exit 1; }
head -2 "$dir/kept.txt" | tr -d '\r' >"$dir/kept.head"
printf '%s\n' 'RecordTime;Longitude;Latitude;RxLev;GSM_LAC;Distance;TimeStamp' \
    '2021-04-05 01:25:16.360;-75.81608;45.346115;-88;29050; ; ' | cmp -s - "$dir/kept.head" ||
    { echo "FAIL: kept stream lines"; cat "$dir/kept.head"; failed=1; }
[ "$(grep -c . "$dir/kept.txt")" -eq 31 ] || { echo "FAIL: 30 rows and a title"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: a kept stream"

"$logio" export-txt "$p" --log "$l" --stream "$gsm" --list-params >"$dir/list" 2>"$dir/stderr" ||
    { echo "FAIL: list-params"; cat "$dir/stderr"; exit 1; }
grep -q '^  GSM/GSM_Serving_Cell/Radio/RxLev$' "$dir/list" || { echo "FAIL: offered"; failed=1; }

"$logio" export-txt "$p" --log "$l" --stream "$gsm" --params RxLev --limit RxLev=-90:-70 \
    --sep comma --units --out "$dir/out.txt" >"$dir/stdout" 2>"$dir/stderr" ||
    { echo "FAIL: export"; cat "$dir/stderr"; exit 1; }
grep -q '导出文本文件成功!' "$dir/stderr" || { echo "FAIL: no success message"; failed=1; }
head -1 "$dir/out.txt" | grep -q "^RecordTime(s),Longitude(deg),Latitude(deg),RxLev(dBm),Distance(m),TimeStamp()$(printf '\r')\$" ||
    { echo "FAIL: title line"; head -1 "$dir/out.txt"; failed=1; }
lines=$(grep -c "$(printf '\r')\$" "$dir/out.txt")
[ "$lines" -eq "$(wc -l <"$dir/out.txt")" ] || { echo "FAIL: a line without CR LF"; failed=1; }
grep -Eq '^20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3},' "$dir/out.txt" ||
    { echo "FAIL: time column"; failed=1; }
# Every RxLev is inside the limit, -255 or blank (a row without one).
awk -F, 'NR > 1 && $4 != "-255" && $4 != " " && ($4 < -90 || $4 > -70) { bad = 1 } END { exit bad }' \
    "$dir/out.txt" || { echo "FAIL: limit"; failed=1; }
rows=$(($(wc -l <"$dir/out.txt") - 1))

# The text import reads the file back: as many rows.
"$logio" import-txt "$p" "$dir/out.txt" --sep comma --date-format "yyyy-mm-dd hh:nn:ss.ms" \
    --map 1=RecordTime,2=Longitude,3=Latitude,4=RxLev >"$dir/import" 2>"$dir/stderr" ||
    { echo "FAIL: import back"; cat "$dir/stderr"; failed=1; }
grep -q "^rows: *$rows\$" "$dir/import" || { echo "FAIL: rows read back"; cat "$dir/import"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: export and import back ($rows rows)"

# refuses PATTERN ARGS...: fails within 20 s with a message matching PATTERN
# and leaves no out2.txt (nor a part of one) behind.
refuses() {
    pattern=$1
    shift
    rm -f "$dir"/out2.txt "$dir"/.out2.txt.*
    refused 20 "$pattern" "$logio" export-txt "$@" || return
    if ls "$dir"/out2.txt "$dir"/.out2.txt.* >/dev/null 2>&1; then
        echo "FAIL (wrote a file): $*"
        failed=1
    else
        echo "ok: refuses $*"
    fi
}
o="$dir/out2.txt"
refuses 'no stream nothing' "$p" --log "$l" --stream nothing --params RxLev --out "$o"
refuses 'keeps no stream nothing' "$p" --stream nothing --params RxLev --out "$o"
refuses 'offers no parameter PCCPCH_RSCP' "$p" --log "$l" --stream "$gsm" --params PCCPCH_RSCP --out "$o"
refuses '门限值设置错误' "$p" --log "$l" --stream "$gsm" --params RxLev --limit RxLev=-200:-50 --out "$o"
refuses 'not among --ies' "$p" --log "$l" --stream "$gsm" --params RxLev --limit BSIC=1:2 --out "$o"
refuses 'NAME=LO:HI' "$p" --log "$l" --stream "$gsm" --params RxLev --limit RxLev=5 --out "$o"
refuses 'one symbol' "$p" --log "$l" --stream "$gsm" --params RxLev --sep x --out "$o"
refuses '--ies names' "$p" --log "$l" --stream "$gsm" --out "$o"
refuses 'not a regular file' "$p" --log "$l" --stream "$gsm" --params RxLev --out "$dir"
refuses 'does not exist' "$p" --log "$l" --stream "$gsm" --params RxLev --out "$dir/missing/out2.txt"
refuses '不是工程目录' "$dir/nowhere" --log "$l" --stream "$gsm" --params RxLev --out "$o"
exit $failed
