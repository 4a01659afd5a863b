#!/bin/sh
# logio project remove-log: the log leaves the project and its kept streams
# file goes with it, nothing else in the project folder; and the refusals.
#   project_checks.sh LOGIO WORKDIR
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai
p="$dir/proj"

"$logio" project init "$p" >/dev/null || exit 1
"$logio" gen-log "$dir/a.log" --records 300 --seed 1 >/dev/null || exit 1
"$logio" gen-log "$dir/b.log" --kind cs --records 300 --seed 2 >/dev/null || exit 1
"$logio" import "$p" "$dir/a.log" "$dir/b.log" >/dev/null 2>&1 || { echo "FAIL: import"; exit 1; }
[ -f "$p/streams/a.ims" ] && [ -f "$p/streams/b.ims" ] || { echo "FAIL: kept files"; exit 1; }
echo "not the project's" >"$p/streams/notes.ims"

"$logio" project remove-log "$p" "$dir/a.log" >"$dir/stdout" 2>"$dir/stderr" ||
    { echo "FAIL: remove-log"; cat "$dir/stderr"; exit 1; }
grep -q "streams/a.ims" "$dir/stdout" || { echo "FAIL: the deleted file is not named"; failed=1; }
[ ! -e "$p/streams/a.ims" ] || { echo "FAIL: a.ims stays"; failed=1; }
[ -f "$p/streams/b.ims" ] && [ -f "$p/streams/notes.ims" ] ||
    { echo "FAIL: other files went"; failed=1; }
"$logio" project show "$p" >"$dir/show" 2>&1 || { echo "FAIL: show"; failed=1; }
if grep -q "a.log" "$dir/show" || ! grep -q "b.log" "$dir/show"; then
    echo "FAIL: the project's logs"
    failed=1
fi
# The other log's kept streams still reload.
"$logio" streams "$p" >"$dir/streams" 2>&1 || { echo "FAIL: streams"; failed=1; }
grep -q "^b_" "$dir/streams" || grep -q " b_" "$dir/streams" ||
    { echo "FAIL: b's streams"; cat "$dir/streams"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: remove-log"

# refuses PATTERN ARGS...: fails within 20 s with a message matching PATTERN.
refuses() {
    pattern=$1
    shift
    refused 20 "$pattern" "$logio" project remove-log "$@" && echo "ok: refuses $*"
}
refuses 'no such log' "$p" "$dir/a.log"
refuses 'no such log' "$p" "$dir/missing.log"
refuses 'not a project folder' "$dir/nowhere" "$dir/b.log"
[ -f "$p/streams/b.ims" ] || { echo "FAIL: a refusal deleted b.ims"; failed=1; }

# A project that does not open or cannot be made: the project's own text,
# then one English line, the last, that says what failed and what to do.
says() { # PATTERN ARGS...
    pattern=$1
    shift
    refused 20 "$pattern" "$logio" "$@" || return
    if tail -n 1 "$dir/stderr" | grep -Eq -- "$pattern"; then
        echo "ok: says $*"
    else
        echo "FAIL (not the last line): $*"
        failed=1
    fi
}
mkdir -p "$dir/oldformat"
echo "no database" >"$dir/oldformat/project.db"
says "not a project folder: $dir/nowhere \(create one with: logio project init $dir/nowhere\)" \
    project show "$dir/nowhere"
says "not a project folder: $dir/nowhere \(create one" streams "$dir/nowhere"
says "not a project folder: $dir/nowhere \(create one" import "$dir/nowhere" "$dir/b.log"
says "a project already exists in $p \(see it with: logio project show $p" project init "$p"
says "cannot create the project folder $dir/b.log/sub \(check" project init "$dir/b.log/sub"
says "the project database in $dir/oldformat is not one this logio reads" project show "$dir/oldformat"
grep -q '工程数据库格式不对' "$dir/stderr" || { echo "FAIL: the project's own text"; failed=1; }
exit $failed
