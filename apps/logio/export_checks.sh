#!/bin/sh
# logio export-xlsx: a workbook read back by openpyxl, and the refusals (each
# ends with a non-zero status and a message, and leaves no workbook).
#   export_checks.sh LOGIO CHECKER WORKDIR
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
checker=$2
dir=$3
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai

"$logio" project init "$dir/proj" >/dev/null || exit 1
"$logio" gen-log "$dir/drive.log" --kind cs --records 400 --handsets 2 --seed 7 >/dev/null || exit 1
"$logio" import "$dir/proj" "$dir/drive.log" >/dev/null 2>&1 || { echo "FAIL: import"; exit 1; }
s1=drive_QVM8130_TD\(2\)
s2=drive_SAGEM\(7\)

"$logio" export-xlsx "$dir/proj" --stream "$s1,$s2" --out "$dir/both.xlsx" \
    >"$dir/stdout" 2>"$dir/stderr" || { echo "FAIL: export"; cat "$dir/stderr"; exit 1; }
/usr/bin/python3 "$checker" "$dir/both.xlsx" >"$dir/both.txt" || exit 1
sheets=$(grep -c '^sheet' "$dir/both.txt")
# Two streams, then the workbook's spare third worksheet.
[ "$sheets" -eq 3 ] || { echo "FAIL: $sheets worksheets"; failed=1; }
grep -q "^sheet	$s1	B2	" "$dir/both.txt" || { echo "FAIL: first worksheet"; failed=1; }
grep -q "^sheet	$s2	B2	" "$dir/both.txt" || { echo "FAIL: second worksheet"; failed=1; }
grep -q '^cell	A1	s	RecordTime	center' "$dir/both.txt" || { echo "FAIL: title"; failed=1; }
grep -Eq '^cell	A2	s	20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}	' "$dir/both.txt" ||
    { echo "FAIL: RecordTime as local text"; failed=1; }
grep -q '^width	A	' "$dir/both.txt" || { echo "FAIL: fitted width"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: two streams in two worksheets"

# titles FILE: each worksheet's title row, one "sheet<TAB>title" line a column.
titles() {
    awk -F '\t' '$1 == "sheet" { s = $2 } $1 == "cell" && $2 ~ /^[A-Z]+1$/ { print s "\t" $4 }' "$1"
}
# Without --ies a stream's IEs follow RecordTime, each in one column: a
# log's stream and a text file's, both listing RecordTime among their IEs.
printf 'RecordTime,Longitude,Latitude,RxLev\n08:00:00.000,116.30,39.90,-70\n08:00:01.000,116.31,39.91,-71\n' \
    >"$dir/walk.csv"
"$logio" import-txt "$dir/proj" "$dir/walk.csv" --sep comma --date-format hh:nn:ss.ms --stream Walk \
    >/dev/null 2>&1 || { echo "FAIL: import-txt"; exit 1; }
"$logio" export-xlsx "$dir/proj" --stream "walk_Walk,$s1" --out "$dir/ies.xlsx" \
    >"$dir/stdout" 2>"$dir/stderr" || { echo "FAIL: export of every IE"; cat "$dir/stderr"; exit 1; }
/usr/bin/python3 "$checker" "$dir/ies.xlsx" >"$dir/ies.txt" || exit 1
titles "$dir/ies.txt" >"$dir/ies.titles"
[ "$(grep '^walk_Walk' "$dir/ies.titles" | cut -f2 | tr '\n' ' ')" = \
    "RecordTime Latitude Longitude RxLev " ] ||
    { echo "FAIL: the text stream's columns"; cat "$dir/ies.titles"; failed=1; }
dups=$(sort "$dir/ies.titles" | uniq -d)
[ -z "$dups" ] || { echo "FAIL: columns twice: $dups"; failed=1; }
grep -q "^$s1	RecordTime\$" "$dir/ies.titles" && [ "$(grep -c "^$s1	" "$dir/ies.titles")" -gt 5 ] ||
    { echo "FAIL: the log stream's columns"; failed=1; }
# --ies naming a column twice, RecordTime among them, gives each once.
"$logio" export-xlsx "$dir/proj" --stream walk_Walk --ies RxLev,RecordTime,RxLev \
    --out "$dir/twice.xlsx" >"$dir/stdout" 2>"$dir/stderr" || { echo "FAIL: --ies twice"; exit 1; }
/usr/bin/python3 "$checker" "$dir/twice.xlsx" >"$dir/twice.txt" || exit 1
[ "$(titles "$dir/twice.txt" | cut -f2 | tr '\n' ' ')" = "RecordTime RxLev " ] ||
    { echo "FAIL: --ies twice"; titles "$dir/twice.txt"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: each column once"

# refuses PATTERN ARGS...: fails within 20 s with a message matching PATTERN
# and leaves no out.xlsx (nor a part of one) behind.
refuses() {
    pattern=$1
    shift
    rm -f "$dir"/out.xlsx*
    refused 20 "$pattern" "$logio" export-xlsx "$@" || return
    if ls "$dir"/out.xlsx* >/dev/null 2>&1 || ls "$dir"/missing >/dev/null 2>&1; then
        echo "FAIL (wrote a file): $*"
        failed=1
    else
        echo "ok: refuses $*"
    fi
}
p="$dir/proj"
refuses 'keeps no stream nothing' "$p" --stream nothing --out "$dir/out.xlsx"
refuses 'no IE named NoSuchIE' "$p" --stream "$s1" --params NoSuchIE --out "$dir/out.xlsx"
refuses '\.xlsx' "$p" --stream "$s1" --out "$dir/out.csv"
refuses '不是工程目录' "$dir/nowhere" --stream "$s1" --out "$dir/out.xlsx"
refuses '导出数据失败' "$p" --stream "$s1" --out "$dir/missing/out.xlsx"
refuses 'required' "$p" --out "$dir/out.xlsx"
exit $failed
