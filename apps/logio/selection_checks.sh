#!/bin/sh
# logio import with the import settings sheet (--ies, --ie-template,
# --binning), logio template save / show, and their refusals: each refusal
# ends with a non-zero status and a message and leaves the project as it was.
#   selection_checks.sh LOGIO WORKDIR
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
failed=0
p="$dir/proj"

"$logio" project init "$p" >/dev/null || exit 1
"$logio" gen-log "$dir/a.log" --records 400 --seed 3 >/dev/null || exit 1
cp "$dir/a.log" "$dir/b.log"
cp "$dir/a.log" "$dir/c.log"

# A template of five IEs, read back: arrays under their first element.
"$logio" template save "$dir/t.xml" --ies UE_TxPower,DPCH_SIR,MidambleShift,RxQual,L3 \
    >"$dir/stdout" 2>"$dir/stderr" || { echo "FAIL: template save"; cat "$dir/stderr"; exit 1; }
"$logio" template show "$dir/t.xml" >"$dir/show" 2>"$dir/stderr" ||
    { echo "FAIL: template show"; cat "$dir/stderr"; exit 1; }
grep -q '(5 IEs)' "$dir/show" && grep -Eq '^  MidambleShift +MidambleShift_0$' "$dir/show" &&
    grep -Eq '^  L3 +MsgName$' "$dir/show" || { echo "FAIL: template content"; cat "$dir/show"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: template save and show"

# The template's IEs, plus time and position, are what the project keeps
# for the log; the rows hold no IE outside them but the record header.
"$logio" import "$p" "$dir/a.log" --ie-template "$dir/t.xml" >"$dir/import" 2>"$dir/stderr" ||
    { echo "FAIL: import --ie-template"; cat "$dir/stderr"; exit 1; }
grep -q 'PCCPCH_RSCP' "$dir/import" && { echo "FAIL: an IE outside the template"; failed=1; }
"$logio" project show "$p" >"$dir/show" || exit 1
grep -q 'imported IEs (8): DPCH_SIR' "$dir/show" || { echo "FAIL: kept selection"; cat "$dir/show"; failed=1; }

# Named IEs with merge-averaging by distance; the closing question is
# answered and shown.
"$logio" import "$p" "$dir/b.log" --ies RxQual,RxLev --binning distance=50 --ue PBCH_RSRP \
    >"$dir/import" 2>"$dir/stderr" || { echo "FAIL: import --ies"; cat "$dir/stderr"; exit 1; }
grep -q '没有选择导入TD-SCDMA的IE.*-> Yes' "$dir/stderr" || { echo "FAIL: question"; failed=1; }
"$logio" project show "$p" >"$dir/show" || exit 1
grep -q 'BiningType=1 BinningDistance=50 .*UEParam=PBCH_RSRP' "$dir/show" &&
    grep -q 'imported IEs (5): Latitude.* RxLev.* RxQual' "$dir/show" ||
    { echo "FAIL: kept binning"; cat "$dir/show"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok: imports with a template and with named IEs"

cp -r "$p" "$dir/before"
# refuses PATTERN ARGS...: logio ARGS fails within 60 s with a message
# matching PATTERN, and the project is unchanged.
refuses() {
    pattern=$1
    shift
    refused 60 "$pattern" "$logio" "$@" || return
    if ! diff -r "$dir/before" "$p" >/dev/null; then
        echo "FAIL (project changed): $*"
        failed=1
    else
        echo "ok: refuses $*"
    fi
}
c="$dir/c.log"
refuses '^logio: --ies: no IE named NoSuchIE, Nope in the selection tree \(logio ie list' import "$p" "$c" --ies RxLev,NoSuchIE,Nope
refuses 'length must be a whole number from 1 to 100000, not "0"' import "$p" "$c" --binning time=0 --ue PBCH_RSRP
refuses 'not ""' import "$p" "$c" --binning grid=10x --scanner Cell_BCH_RP_3
refuses 'binning needs what the merge follows: give --ue' import "$p" "$c" --binning time=5
refuses 'binning must be' import "$p" "$c" --binning speed=3 --ue PBCH_RSRP
refuses 'give --binning too' import "$p" "$c" --ue PBCH_RSRP
refuses 'not in' import "$p" "$c" --binning time=5 --ue RSRP
refuses 'no such file' import "$p" "$c" --ie-template "$dir/none.xml"
refuses 'excludes' import "$p" "$c" --ies RxLev --ie-template "$dir/t.xml"

printf '<IMPSETTING>\n<IE name="RxLev">RxLev</IE>\n<IE>UARFCN</IE>\n<IE name="NoSuch">X</IE>\n</IMPSETTING>\n' \
    >"$dir/bad.xml"
refuses '第3行: IE元素缺少name属性: UARFCN' template show "$dir/bad.xml"
grep -q '第4行: 未知的IE名称: NoSuch' "$dir/stderr" || { echo "FAIL: line 4"; failed=1; }
printf '<IMPSETTING><IE' >"$dir/cut.xml"
refuses 'not well-formed' template show "$dir/cut.xml"
printf '<ORRERY/>' >"$dir/other.xml"
refuses 'not an IE selection template' template show "$dir/other.xml"
refuses 'a directory, not a file' template save "$dir" --ies RxLev
refuses 'a directory, not a file' template show "$dir"
refuses '保存模板文件失败' template save "$dir/no/such/t.xml" --ies RxLev
[ -e "$dir/no" ] && { echo "FAIL: a folder was made"; failed=1; }
refuses 'no IE named Nope in the selection tree' template save "$dir/t2.xml" --ies Nope
[ -e "$dir/t2.xml" ] && { echo "FAIL: template written for an unknown IE"; failed=1; }
[ -e "$dir/t2.xml" ] && { echo "FAIL: a template of an unknown item"; failed=1; }
exit "$failed"
