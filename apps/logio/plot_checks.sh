#!/bin/sh
# logio stats and logio plot on a small stream the project keeps, made from a
# text file whose values are known; refusals end with a message, status 1
# and no picture left behind.
#   plot_checks.sh LOGIO WORKDIR
set -u
logio=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai
p="$dir/proj"
s=small_Drive

# Twelve rows ten seconds' walk apart, two without a level; a pause of 31 s.
cat >"$dir/small.csv" <<'EOF'
time,lat,lon,rsrp,pci
08:00:00.000,40.00000,116.30000,-90,1
08:00:01.000,40.00010,116.30010,-101,1
08:00:02.000,40.00020,116.30020,,1
08:00:03.000,40.00030,116.30030,-75,2
08:00:04.000,40.00040,116.30040,-60,2
08:00:05.000,40.00050,116.30050,-118,2
08:00:06.000,40.00060,116.30060,-82,3
08:00:07.000,40.00070,116.30070,,3
08:00:08.000,40.00080,116.30080,-95,3
08:00:09.000,40.00090,116.30090,-70,3
08:00:40.000,40.00100,116.30100,-88,3
08:00:41.000,40.00110,116.30110,-66,3
EOF
"$logio" project init "$p" >/dev/null || exit 1
"$logio" import-txt "$p" "$dir/small.csv" --sep comma --date-format hh:nn:ss.ms --stream Drive \
    --map time=RecordTime,lat=Latitude,lon=Longitude,rsrp=PBCH_RSRP,pci=PCI >/dev/null 2>&1 ||
    { echo "FAIL: import-txt"; exit 1; }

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
# Sorted levels: -118 -101 -95 -90 -88 -82 -75 -70 -66 -60.
check "stats as a table" '^PBCH_RSRP +dBm +10 +16\.7 % +-118 +-60 +-84\.5 +-85 +-110\.35 +-62\.7$' \
    "$logio" stats "$p" --stream "$s" --ies PBCH_RSRP,PCI
grep -Eq '^ +\[-100, -80\) +4 +40\.0 %$' "$dir/stdout" || { echo "FAIL: bin share"; failed=1; }
grep -Eq '^PCI +- +12 +0\.0 % +1 +3 +2\.25 +2\.5 +1 +3$' "$dir/stdout" || { echo "FAIL: PCI"; failed=1; }
check "stats as tsv" '^PBCH_RSRP	dBm	10	16.7	-118	-60	-84.5	-85	-110.35	-62.7	< -140 0.0 %; ' \
    "$logio" stats "$p" --stream "$s" --ies PBCH_RSRP --format tsv
check "stats as json" '^\{"ie":"PCI","unit":"","rows":12,"count":12,"missing":0,"min":1,"max":3,"mean":2.25,' \
    "$logio" stats "$p" --stream "$s" --format json
[ "$(wc -l <"$dir/stdout")" -eq 4 ] || { echo "FAIL: every numeric IE of the stream"; failed=1; }

refuses() { # pattern, args...
    pattern=$1
    shift
    timeout 60 "$logio" "$@" >"$dir/stdout" 2>"$dir/stderr"
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "FAIL (status $status): $*"
        failed=1
    elif ! grep -Eq -- "$pattern" "$dir/stderr"; then
        echo "FAIL (message): $*"
        sed 's/^/  got: /' "$dir/stderr" | head -5
        failed=1
    else
        echo "ok: refuses $*"
    fi
}
refuses "keeps no stream nothing" stats "$p" --stream nothing
refuses 'does not carry IE RxLev' stats "$p" --stream "$s" --ies RxLev
refuses 'no IE named Nope' stats "$p" --stream "$s" --ies Nope
refuses 'IE RecordText holds texts' stats "$p" --stream "$s" --ies RecordText
refuses 'table, tsv or json' stats "$p" --stream "$s" --format xml
exit $failed
