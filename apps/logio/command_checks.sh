#!/bin/sh
# Checks of the logio command's refusals: each case must end quickly with a
# non-zero status and a message that says what is wrong, and leave no file.
#   command_checks.sh LOGIO WORKDIR numbers|log-info|records-json|tools
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
dir=$2
group=$3
rm -rf "$dir"
mkdir -p "$dir"
failed=0
as=

# refuses PATTERN ARGS...: logio ARGS fails within 10 s, its stderr matches
# the extended regular expression PATTERN, and $dir/out.log does not exist.
refuses() {
    pattern=$1
    shift
    rm -f "$dir/out.log"
    # $as is empty, or a command that runs logio as another user.
    refused 10 "$pattern" $as "$logio" "$@" || return
    if [ -e "$dir/out.log" ]; then
        echo "FAIL (wrote a file): logio $*"
        failed=1
    else
        echo "ok: logio $*"
    fi
}

# saw PATTERN: the last command's stderr also matches PATTERN.
saw() {
    grep -Eq -- "$1" "$dir/stderr" || { echo "FAIL (no message $1)"; failed=1; }
}

# ends STATUS PATTERN ARGS...: as refuses, ending with that status.
ends() {
    want=$1
    shift
    refuses "$@" || return
    [ "$status" -eq "$want" ] || { echo "FAIL (status $status, not $want): logio $*"; failed=1; }
}

# accepts ARGS...: logio ARGS succeeds within 60 s.
accepts() {
    if timeout 60 "$logio" "$@" >"$dir/stdout" 2>"$dir/stderr"; then
        echo "ok: logio $*"
    else
        echo "FAIL (refused): logio $*"
        cat "$dir/stderr"
        failed=1
    fi
}

out="$dir/out.log"
case "$group" in
numbers)
    # Negative, too large, not decimal, not a number, for each numeric option.
    refuses '--records.*-5' gen-log "$out" --records -5
    refuses '--records.*100000001' gen-log "$out" --records 100000001
    refuses '--records.*18446744073709551611' gen-log "$out" --records 18446744073709551611
    refuses '--records.*010' gen-log "$out" --records 010
    refuses '--records.*0x10' gen-log "$out" --records 0x10
    refuses '--records.*1e3' gen-log "$out" --records 1e3
    refuses '--records' gen-log "$out" --records ''
    refuses '--seed.*-1' gen-log "$out" --seed -1
    refuses '--seed.*9223372036854775808' gen-log "$out" --seed 9223372036854775808
    refuses '--version.*-160' gen-log "$out" --version -160
    refuses '--version.*99' gen-log "$out" --version 99
    refuses '--version.*1000' gen-log "$out" --version 1000
    refuses '--version.*4294967456' gen-log "$out" --version 4294967456
    refuses '--test-type.*-1' gen-log "$out" --test-type -1
    refuses '--test-type.*3' gen-log "$out" --test-type 3
    refuses '--test-type.*4294967297' gen-log "$out" --test-type 4294967297
    refuses '--step-ms.*-250' gen-log "$out" --step-ms -250
    refuses '--step-ms.*3600001' gen-log "$out" --step-ms 3600001
    refuses '--handsets.*-1' gen-log "$out" --handsets -1
    refuses '--handsets.*5' gen-log "$out" --handsets 5
    refuses 'IE.*4294969675' ie show 4294969675
    refuses 'IE.*-2379' ie show -- -2379
    # The bounds themselves are taken.
    accepts gen-log "$out" --records 0 --seed 9223372036854775807 --version 100 \
        --test-type 0 --step-ms 0 --handsets 0
    accepts gen-log "$out" --records 3 --seed 0 --version 999 --test-type 2 \
        --step-ms 3600000 --handsets 4
    accepts log info "$out"
    grep -q "records:     3" "$dir/stdout" || { echo "FAIL: gen-log made no 3 records"; failed=1; }
    # A command line logio does not take ends with 2, a failure of the work with 1.
    ends 2 'not expected: --nope' gen-log "$out" --nope
    ends 2 '--records.*-5' gen-log "$out" --records -5
    ends 2 '--kind must be stored, autotest or cmcc, not "sideways"' gen-log "$out" --kind sideways
    ends 2 'subcommand' project
    ends 1 'no such file' log info "$dir/none.log"
    # Log kinds have one vocabulary; cs stays as it was.
    accepts gen-log "$out" --records 3 --kind autotest
    cp "$out" "$dir/autotest.log"
    accepts gen-log "$out" --records 3 --kind cs
    cmp -s "$out" "$dir/autotest.log" || { echo "FAIL: --kind cs is not autotest"; failed=1; }
    rm -f "$out"
    ;;
log-info)
    mkfifo "$dir/pipe.log"
    mkdir "$dir/folder.log"
    printf 'not a log\n' >"$dir/text.log"
    refuses "$dir/missing.log: no such file" log info "$dir/missing.log"
    refuses "$dir/no/such/a.log: no such file" log info "$dir/no/such/a.log"
    refuses "$dir/pipe.log: a named pipe, not a file" log info "$dir/pipe.log"
    refuses "$dir/folder.log: a directory, not a file" log info "$dir/folder.log"
    refuses "/dev/zero: a device, not a file" log info /dev/zero
    refuses "$dir/text.log: not a drive-test log" log info "$dir/text.log"
    # gen-log writes nothing into what is not a file, and leaves no part behind.
    refuses "cannot write $dir/no/such/out.log" gen-log "$dir/no/such/out.log" --records 5
    ls "$dir" | grep -q part && { echo "FAIL: gen-log left a part file"; failed=1; }
    # Nor does gen-log write into a pipe (a plain open waits for its reader).
    refuses "$dir/pipe.log: not a regular file" gen-log "$dir/pipe.log" --records 3
    refuses "$dir/folder.log: not a regular file" gen-log "$dir/folder.log" --records 3
    # Permission: root reads everything, so look as an unprivileged user.
    "$logio" gen-log "$dir/secret.log" --records 2 >/dev/null
    chmod 0 "$dir/secret.log"
    chmod 0755 "$dir"
    if [ "$(id -u)" -ne 0 ]; then
        refuses "$dir/secret.log: cannot be read \(permission denied\)" log info "$dir/secret.log"
    elif ! command -v setpriv >/dev/null; then
        echo "skipped: the permission case needs setpriv when run as root"
    else
        as="setpriv --reuid=65534 --regid=65534 --clear-groups"
        # A tree inside a folder closed to others (a clone in a 0700 folder)
        # keeps nobody from the command or from this folder: no case to see.
        if ! $as test -x "$logio"; then
            echo "skipped: the permission case: the user nobody cannot run $logio"
        elif ! $as test -x "$dir"; then
            echo "skipped: the permission case: the user nobody cannot enter $dir"
        else
            refuses "$dir/secret.log: cannot be read \(permission denied\)" log info "$dir/secret.log"
        fi
        as=
    fi
    ;;
records-json)
    # dump, gen-log --from, dump again: the same text, over every record type.
    "$logio" gen-log "$dir/all.log" --records 3000 >/dev/null
    accepts log dump "$dir/all.log"
    mv "$dir/stdout" "$dir/all.jsonl"
    for type in 1 2 6 7 8 9 10 14 15 16; do
        grep -q "\"m_nRecordType\":$type," "$dir/all.jsonl" ||
            { echo "FAIL: no record of type $type in the dump"; failed=1; }
    done
    accepts gen-log "$dir/again.log" --from "$dir/all.jsonl"
    accepts log dump "$dir/again.log"
    cmp -s "$dir/stdout" "$dir/all.jsonl" ||
        { echo "FAIL: dump, gen-log --from, dump changed the text"; failed=1; }
    # A part of the log: from record 5, two test records.
    accepts log dump "$dir/all.log" --from 5 --count 2 --type 1,7
    [ "$(wc -l <"$dir/stdout")" -eq 3 ] && ! grep -q '"record":[0-4],' "$dir/stdout" &&
        [ "$(grep -c '"m_nRecordType":[17],' "$dir/stdout")" -eq 2 ] ||
        { echo "FAIL: dump --from 5 --count 2 --type 1,7"; cat "$dir/stdout"; failed=1; }
    # Damage is reported with its place and skipped.
    cp "$dir/all.log" "$dir/damaged.log"
    printf 'XXXXXXXX' | dd of="$dir/damaged.log" bs=1 seek=5000 conv=notrunc 2>/dev/null
    accepts log dump "$dir/damaged.log"
    grep -Eq "damaged record\(s\) skipped between byte [0-9]+ and byte [0-9]+" "$dir/stderr" ||
        { echo "FAIL: damage not reported"; cat "$dir/stderr"; failed=1; }
    # Refused lines: named with line and member, nothing written.
    head -3 "$dir/all.jsonl" | sed '3s/"m_nUENo":[-0-9]*/"m_nUENo":300/' >"$dir/range.jsonl"
    refuses 'range.jsonl:3: m_nUENo: 300 is out of range \(-128 \.\. 127\)' \
        gen-log "$out" --from "$dir/range.jsonl"
    printf '{"m_nRecordType":1}\n{"m_nRecordType":1,\n' >"$dir/broken.jsonl"
    refuses 'broken.jsonl:2: not JSON at column' gen-log "$out" --from "$dir/broken.jsonl"
    printf '{"m_nRecordType":3}\n' >"$dir/type.jsonl"
    refuses 'type.jsonl:1: m_nRecordType: 3 is not a known record type' \
        gen-log "$out" --from "$dir/type.jsonl"
    refuses "$dir/missing.jsonl: no such file" gen-log "$out" --from "$dir/missing.jsonl"
    refuses 'records.*excludes|excludes.*records' gen-log "$out" --from "$dir/all.jsonl" --records 5
    refuses '--count.*-1' log dump "$dir/all.log" --count -1
    # Header options override the header line.
    head -2 "$dir/all.jsonl" >"$dir/two.jsonl"
    accepts gen-log "$dir/dated.log" --from "$dir/two.jsonl" --version 130 --date 2020-01-02
    accepts log info "$dir/dated.log"
    grep -q "version:     130" "$dir/stdout" && grep -q "date:        2020-01-02" "$dir/stdout" ||
        { echo "FAIL: header options not applied"; cat "$dir/stdout"; failed=1; }
    ;;
tools)
    # merge and cut answer the real dialogs; their messages say what is wrong.
    export TZ=UTC
    "$logio" gen-log "$dir/a.log" --records 200 --start 08:00:00 --step-ms 100 >/dev/null
    "$logio" gen-log "$dir/b.log" --records 300 --start 09:00:00 --step-ms 100 --seed 2 >/dev/null
    "$logio" gen-log "$dir/old.log" --records 10 --version 120 >/dev/null
    "$logio" gen-log "$dir/cs.log" --records 10 --kind cs >/dev/null
    printf 'not a log\n' >"$dir/text.log"
    # Listed by start time whatever the order given; both print what they wrote.
    accepts merge --out "$dir/ab" "$dir/b.log" "$dir/a.log"
    grep -q "合并日志文件 ab.log 成功！" "$dir/stderr" && grep -q "records:     500" "$dir/stdout" &&
        grep -q "time range:  2024-03-05 08:00:00" "$dir/stdout" ||
        { echo "FAIL: merge"; cat "$dir/stdout" "$dir/stderr"; failed=1; }
    "$logio" log dump "$dir/a.log" | tail -n +2 >"$dir/a.jsonl"
    "$logio" log dump "$dir/b.log" | tail -n +2 >"$dir/b.jsonl"
    "$logio" log dump "$dir/ab.log" | tail -n +2 >"$dir/ab.jsonl"
    cat "$dir/a.jsonl" "$dir/b.jsonl" | sed 's/"record":[0-9]*,//' >"$dir/both.jsonl"
    sed 's/"record":[0-9]*,//' "$dir/ab.jsonl" | cmp -s - "$dir/both.jsonl" ||
        { echo "FAIL: the merged log is not a's records, then b's"; failed=1; }
    # a's hour cut back out: a's records.
    accepts cut "$dir/ab.log" --from "2024-03-05 08:00:00" --to "2024-03-05 08:59:59" \
        --out "$dir/a-again"
    grep -q "日志截取成功！" "$dir/stderr" && grep -q "records:     200" "$dir/stdout" &&
        grep -q "a-again.log" "$dir/stdout" ||
        { echo "FAIL: cut"; cat "$dir/stdout" "$dir/stderr"; failed=1; }
    "$logio" log dump "$dir/a-again.log" | tail -n +2 | cmp -s - "$dir/a.jsonl" ||
        { echo "FAIL: the cut is not a's records"; failed=1; }
    refuses "--kind must be stored or autotest" merge --out "$out" --kind x "$dir/a.log" "$dir/b.log"
    refuses "at least two different logs" merge --out "$out" "$dir/a.log" "$dir/a.log"
    refuses "$dir/missing.log: no such file" merge --out "$out" "$dir/a.log" "$dir/missing.log"
    refuses "ab.log exists \(--overwrite replaces it\)" merge --out "$dir/ab.log" "$dir/a.log" "$dir/b.log"
    refuses "1 of 2 logs refused; nothing merged" merge --out "$out" "$dir/a.log" "$dir/old.log"
    saw "old.log日志文件版本过低，不能合并!"
    refuses "a.log日志文件类型与选择类型不符!" merge --out "$out" --kind autotest "$dir/a.log" "$dir/cs.log"
    refuses "a.log is one of the logs to merge" \
        merge --overwrite --out "$dir/a.log" "$dir/a.log" "$dir/b.log"
    saw "error: 合并过程出现错误！请重试。"
    refuses "the folder of $dir/none/x.log does not exist" merge --out "$dir/none/x.log" "$dir/a.log" "$dir/b.log"
    refuses "--from must be a time" cut "$dir/a.log" --from "2024-03-05" --to "2024-03-05 08:00:05" --out "$out"
    refuses "--to must be a time" cut "$dir/a.log" --from "2024-03-05 08:00:00" --to "2024-02-30 08:00:05" --out "$out"
    refuses "超过源文件的起止时间" cut "$dir/a.log" --from "2024-03-05 07:59:59" --to "2024-03-05 08:00:05" --out "$out"
    saw "nothing cut: the range is not inside the log, which runs from 2024-03-05 08:00:00 to 2024-03-05 [0-9:]+ \(give --from and --to within it\)"
    refuses "结束时间必须大于起始时间" cut "$dir/a.log" --from "2024-03-05 08:00:05" --to "2024-03-05 08:00:05" --out "$out"
    saw "nothing cut: --to must be later than --from"
    refuses "text.log is no log to cut" \
        cut "$dir/text.log" --from "2024-03-05 08:00:00" --to "2024-03-05 08:00:05" --out "$out"
    saw "warning: 源文件已损坏或格式无法识别！请选择有效的日志。"
    refuses "$dir/missing.log: no such file" cut "$dir/missing.log" --from "2024-03-05 08:00:00" --to "2024-03-05 08:00:05" --out "$out"
    refuses "error: 目标文件路径不存在！请选择有效的目标文件。" \
        cut "$dir/a.log" --from "2024-03-05 08:00:00" --to "2024-03-05 08:00:05" --out "$dir/none/x.log"
    saw "文件夹\"$dir/none/\"不存在，是否创建？ -> No"
    saw "the folder of $dir/none/x.log does not exist \(--create-folder creates it\)"
    # --create-folder answers Yes: the last level is made, and stays when a
    # time check refuses the cut; two missing levels are not made.
    accepts cut "$dir/a.log" --create-folder --from "2024-03-05 08:00:00" --to "2024-03-05 08:00:05" \
        --out "$dir/new/x"
    grep -q "文件夹\"$dir/new/\"不存在，是否创建？ -> Yes" "$dir/stderr" && [ -f "$dir/new/x.log" ] ||
        { echo "FAIL: cut into a new folder"; cat "$dir/stdout" "$dir/stderr"; failed=1; }
    refuses "error: 目标文件夹创建失败！请确认路径是否有效。" cut "$dir/a.log" --create-folder \
        --from "2024-03-05 08:00:00" --to "2024-03-05 08:00:05" --out "$dir/two/levels/x.log"
    [ ! -e "$dir/two" ] || { echo "FAIL: a folder two levels up was made"; failed=1; }
    refuses "结束时间必须大于起始时间" cut "$dir/a.log" --create-folder \
        --from "2024-03-05 08:00:05" --to "2024-03-05 08:00:05" --out "$dir/kept/x.log"
    [ -d "$dir/kept" ] && [ ! -e "$dir/kept/x.log" ] ||
        { echo "FAIL: the folder made before the time checks"; failed=1; }
    cp "$dir/a.log" "$dir/keep.log"
    refuses "日志截取失败！" cut "$dir/a.log" --overwrite --from "2024-03-05 08:00:00" \
        --to "2024-03-05 08:00:05" --out "$dir/a.log"
    cmp -s "$dir/a.log" "$dir/keep.log" || { echo "FAIL: a cut changed its source"; failed=1; }
    ;;
import)
    # The recent-log list of these runs stays in the work folder.
    LOGIO_SYSTEM_CONFIG="$dir/system.conf"
    export LOGIO_SYSTEM_CONFIG
    proj="$dir/proj"
    accepts project init "$proj"
    accepts gen-log "$dir/drive.log" --records 3000 --seed 3
    accepts gen-log "$dir/walk.log" --records 300 --test-type 2 --seed 4
    accepts import "$proj" "$dir/drive.log"
    grep -q "^log: *$dir/drive.log" "$dir/stdout" || { echo "FAIL: no summary of drive.log"; failed=1; }
    grep -Eq "^stream: +drive_[A-Z0-9]+\([0-9]\) " "$dir/stdout" || { echo "FAIL: no paired stream"; failed=1; }
    accepts project show "$proj"
    grep -q "drive.log" "$dir/stdout" || { echo "FAIL: the project lacks drive.log"; failed=1; }
    accepts log open "$proj" "$dir/drive.log"
    refuses "室外日志节点下不能导入室内日志:walk.log" import "$proj" "$dir/walk.log"
    saw "nothing imported: an indoor log does not go under the outdoor node \(give --node indoor\)"
    accepts import "$proj" "$dir/walk.log" --node indoor
    refuses "$dir/missing.log: no such file" import "$proj" "$dir/missing.log"
    refuses "--node must be outdoor, indoor or cmcc" import "$proj" "$dir/drive.log" --node sideways
    refuses "$dir: .*(directory|folder)" import "$proj" "$dir"
    refuses "版本及类型信息" import "$proj" "$0"
    saw "nothing imported: the file is not a stored drive-test log"
    refuses "the project has no such log" log open "$proj" "$dir/none.log"
    refuses "not a project folder: $dir/no-project \(create one with: logio project init" import "$dir/no-project" "$dir/drive.log"
    ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac
exit $failed
