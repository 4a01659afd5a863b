#!/bin/sh
# A project remembers what it holds across commands: the same title or file
# is refused or opened again, project check tells what moved or changed, one
# writer at a time with readers beside it, and a writer killed at any moment
# or stopped by a full disk leaves the project as it was before or after.
#   writer_checks.sh LOGIO WORKDIR GROUP    (GROUP: refusals, text, check,
#                                            writers, kills, disk)
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
dir=$2
group=$3
data="$(dirname "$0")/../../logio/tests/data/text"
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai
fail() {
    echo "FAIL: $*"
    failed=1
}
p="$dir/p"
"$logio" project init "$p" >/dev/null || exit 1

# The stream lines of project check --rows: every kept row hashed.
state() {
    "$logio" project check "$1" --rows 2>"$dir/check.err" | grep '^stream ' || true
}

case "$group" in
refusals)
    # A log whose title the project has is refused across commands, and the
    # kept file of the first stays as it was.
    mkdir -p "$dir/x"
    "$logio" gen-log "$dir/x/d.log" --records 300 --seed 9 >/dev/null || exit 1
    "$logio" gen-log "$dir/d.log" --records 300 --seed 1 >/dev/null || exit 1
    "$logio" import "$p" "$dir/x/d.log" >/dev/null 2>&1 || fail "first import"
    before=$(state "$p")
    [ -n "$before" ] || fail "no streams after the first import"
    refused 60 '已导入同名日志文件:d !' "$logio" import "$p" "$dir/d.log" &&
        echo "ok: a log of the same title is refused by a later command"
    [ "$(state "$p")" = "$before" ] || fail "the refused log changed the kept streams"
    "$logio" project show "$p" >"$dir/show" 2>&1
    [ "$(grep -c 'd\.log' "$dir/show")" -eq 1 ] || fail "the project does not list one d.log"
    # Within one command too: the stream file of a log is never another's.
    ls "$p/streams" | grep -q '^d\.ims$' || fail "kept file d.ims"
    ;;
text)
    t="$dir/cells.csv"
    cp "$data/opencellid_carling.csv" "$t"
    map=measured_at=RecordTime,lat=Latitude,lon=Longitude,pci=PCI
    "$logio" import-txt "$p" "$t" --sep comma --date-format epoch-ms --map "$map" \
        --stream First >/dev/null 2>&1 || fail "first text import"
    before=$(state "$p")
    # The same file again: opened with the settings kept for it, not another stream.
    "$logio" import-txt "$p" "$t" --sep comma --date-format epoch-ms --map "$map" \
        --stream Second >"$dir/stdout" 2>"$dir/stderr" || fail "the same file again"
    grep -q "in the project already" "$dir/stdout" || fail "no word that the file was opened again"
    [ "$(state "$p")" = "$before" ] || fail "opening the same file again changed its rows"
    "$logio" streams "$p" >"$dir/streams" 2>&1
    grep -q '^cells_First$' "$dir/streams" && ! grep -q 'cells_Second' "$dir/streams" ||
        fail "the kept stream was replaced"
    # A log titled like the text file is refused.
    "$logio" gen-log "$dir/cells.log" --records 100 >/dev/null || exit 1
    refused 60 '已导入同名日志文件:cells !' "$logio" import "$p" "$dir/cells.log" &&
        echo "ok: a log titled like a text file is refused"
    # The file no longer fits: the question is answered Cancel, nothing changes.
    cut -d, -f1-8 "$data/opencellid_carling.csv" >"$t"
    refused 60 'no longer has the columns' "$logio" import-txt "$p" "$t" --sep comma \
        --date-format epoch-ms --map measured_at=RecordTime,lat=Latitude,lon=Longitude &&
        grep -q '系统检测出原工程中的文本文件有修改是否重新执行导入？' "$dir/stderr" &&
        echo "ok: a changed text file is not imported again without --reimport"
    [ "$(state "$p")" = "$before" ] || fail "the refused re-import changed the project"
    # --reimport answers OK: the wizard imports it with the options given.
    "$logio" import-txt "$p" "$t" --reimport --sep comma --date-format epoch-ms \
        --map measured_at=RecordTime,lat=Latitude,lon=Longitude --stream Again \
        >"$dir/stdout" 2>"$dir/stderr" || { fail "--reimport"; cat "$dir/stderr"; }
    "$logio" streams "$p" >"$dir/streams" 2>&1
    grep -q '^cells_Again$' "$dir/streams" && ! grep -q 'cells_First' "$dir/streams" ||
        fail "--reimport did not replace the stream"
    [ "$(find "$p/streams" -name '*.ims' | wc -l)" -eq 1 ] || fail "the old kept file stays"
    [ "$failed" -eq 0 ] && echo "ok: text files opened again"
    ;;
check)
    "$logio" gen-log "$dir/a.log" --records 200 --seed 1 >/dev/null || exit 1
    "$logio" gen-log "$dir/b.log" --records 200 --seed 2 >/dev/null || exit 1
    t="$dir/cells.csv"
    cp "$data/opencellid_carling.csv" "$t"
    "$logio" import "$p" "$dir/a.log" "$dir/b.log" >/dev/null 2>&1 || fail "import"
    "$logio" import-txt "$p" "$t" --sep comma --date-format epoch-ms \
        --map measured_at=RecordTime,lat=Latitude,lon=Longitude >/dev/null 2>&1 || fail "import-txt"
    "$logio" project check "$p" >"$dir/stdout" 2>&1 || fail "an untouched project is not clean"
    [ "$(grep -c ': present$' "$dir/stdout")" -eq 3 ] || fail "three present files"
    mv "$dir/a.log" "$dir/a-moved.log"
    echo "9,9,9" >>"$t"
    refused 60 'missing or changed' "$logio" project check "$p"
    grep -q "a.log: missing" "$dir/stdout" || fail "a moved log is not missing"
    grep -q "b.log: present" "$dir/stdout" || fail "an untouched log is not present"
    grep -q "cells.csv: changed since import" "$dir/stdout" || fail "a changed text file"
    rm "$t"
    refused 60 'missing or changed' "$logio" project check "$p"
    grep -q "找不到文本文件：.*cells.csv ，请确认路径!" "$dir/stdout" || fail "a missing text file"
    rm "$p"/streams/b.ims
    refused 60 'missing or changed' "$logio" project check "$p"
    grep -q "b.log: its kept streams are gone" "$dir/stdout" || fail "a missing kept file"
    [ "$failed" -eq 0 ] && echo "ok: project check"
    ;;
writers)
    "$logio" gen-log "$dir/base.log" --records 300 --seed 1 >/dev/null || exit 1
    "$logio" gen-log "$dir/big.log" --records 50000 --seed 2 >/dev/null || exit 1
    "$logio" gen-log "$dir/other.log" --records 300 --seed 3 >/dev/null || exit 1
    "$logio" import "$p" "$dir/base.log" >/dev/null 2>&1 || fail "base import"
    before=$(state "$p")
    "$logio" import "$p" "$dir/big.log" >"$dir/big.out" 2>&1 &
    writer=$!
    # Until the writer holds the lock.
    n=0
    until grep -q "^$writer " "$p/project.lock" 2>/dev/null || [ $n -ge 200 ]; do
        sleep 0.05
        n=$((n + 1))
    done
    refused 10 "being changed by process $writer " "$logio" import "$p" "$dir/other.log" &&
        echo "ok: a second writer is refused at once, with the holder's process"
    # A reader beside the writer sees the state before its commit (or after).
    now=$(state "$p")
    kill -0 "$writer" 2>/dev/null || echo "note: the writer ended before the reader ran"
    [ -n "$now" ] || fail "a reader beside a writer"
    "$logio" import "$p" "$dir/other.log" --wait 300 >/dev/null 2>"$dir/wait.err" ||
        { fail "--wait"; cat "$dir/wait.err"; }
    wait "$writer" || fail "the first writer"
    "$logio" project show "$p" >"$dir/show" 2>&1
    for log in base big other; do
        grep -q "$log\.log" "$dir/show" || fail "$log.log is not listed"
    done
    [ "$(find "$p/streams" -name '*.ims' | wc -l)" -eq 3 ] || fail "kept files"
    # Two writers started at once: one waits for the other, nothing is lost.
    "$logio" gen-log "$dir/e.log" --records 300 --seed 5 >/dev/null
    "$logio" gen-log "$dir/f.log" --records 300 --seed 6 >/dev/null
    "$logio" import "$p" "$dir/e.log" --wait 300 >/dev/null 2>&1 &
    w1=$!
    "$logio" import "$p" "$dir/f.log" --wait 300 >/dev/null 2>&1 || fail "f.log"
    wait "$w1" || fail "e.log"
    "$logio" project show "$p" >"$dir/show" 2>&1
    grep -q "e\.log" "$dir/show" && grep -q "f\.log" "$dir/show" || fail "a log of two at once lost"
    [ "$(find "$p/streams" -name '*.ims' | wc -l)" -eq 5 ] || fail "kept files of two at once"
    [ "$failed" -eq 0 ] && echo "ok: one writer at a time"
    ;;
kills)
    "$logio" gen-log "$dir/a.log" --records 500 --seed 1 >/dev/null || exit 1
    "$logio" gen-log "$dir/b.log" --records 1500 --seed 2 --kind cs >/dev/null || exit 1
    base="$dir/base"
    "$logio" project init "$base" >/dev/null
    "$logio" import "$base" "$dir/a.log" >/dev/null 2>&1 || fail "base import"
    before=$(state "$base")
    rm -rf "$p"
    cp -a "$base" "$p"
    start=$(date +%s%N)
    "$logio" import "$p" "$dir/b.log" >/dev/null 2>&1 || fail "the import to kill"
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    after=$(state "$p")
    [ "$before" != "$after" ] || fail "the import changes nothing"
    kills=0
    i=1
    # Until 30 imports were killed before their end (one that ended first
    # counts as a run to the after state).
    while [ $kills -lt 30 ] && [ $i -le 60 ]; do
        rm -rf "$p"
        cp -a "$base" "$p"
        "$logio" import "$p" "$dir/b.log" >/dev/null 2>&1 &
        writer=$!
        sleep "$(awk -v i=$i -v ms="$took" 'BEGIN { srand(i); printf "%.3f", rand() * ms * 0.95 / 1000 }')"
        kill -9 "$writer" 2>/dev/null && kills=$((kills + 1))
        wait "$writer" 2>/dev/null
        now=$(state "$p")
        if [ "$now" != "$before" ] && [ "$now" != "$after" ]; then
            fail "kill $i: the project is neither before nor after"
            cat "$dir/check.err"
        fi
        if [ $((i % 8)) -eq 0 ]; then
            # The next writer finishes the work and clears what the killed one left.
            "$logio" import "$p" "$dir/b.log" >/dev/null 2>&1
            [ "$(state "$p")" = "$after" ] || fail "kill $i: the import after it"
            [ -z "$(find "$p" -name '*.part')" ] || fail "kill $i: a half-written file stays"
            [ "$(find "$p/streams" -name '*.ims' | wc -l)" -eq 2 ] || fail "kill $i: stray kept files"
        fi
        i=$((i + 1))
    done
    echo "killed $kills imports of $took ms at random moments"
    [ $kills -ge 30 ] || fail "fewer than 30 kills"
    [ "$failed" -eq 0 ] && echo "ok: kills leave the state before or after"
    ;;
disk)
    "$logio" gen-log "$dir/a.log" --records 300 --seed 1 >/dev/null || exit 1
    "$logio" gen-log "$dir/b.log" --records 5000 --seed 2 >/dev/null || exit 1
    "$logio" import "$p" "$dir/a.log" >/dev/null 2>&1 || fail "base import"
    before=$(state "$p")
    # Files may grow to about 1 MB only: the kept file of b cannot be written.
    refused 120 '.' sh -c "ulimit -f 2000; exec \"$logio\" import \"$p\" \"$dir/b.log\"" &&
        echo "ok: a full disk fails the import"
    grep -q '^log: ' "$dir/stdout" && fail "a summary was printed for what was not saved"
    [ "$(state "$p")" = "$before" ] || fail "the full disk changed the project"
    [ -z "$(find "$p" -name '*.part')" ] || fail "a half-written file stays"
    [ "$(find "$p/streams" -name '*.ims' | wc -l)" -eq 1 ] || fail "a kept file of b stays"
    ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac
exit $failed
