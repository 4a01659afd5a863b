#!/bin/sh
# logio stats and logio plot on a small stream the project keeps, made from a
# text file whose values are known; refusals end with a message, status 1
# (2 for an option value the command does not take)
# and no picture left behind.
#   plot_checks.sh LOGIO WORKDIR
set -u
. "$(dirname "$0")/refusal.sh"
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
time,lat,lon,rsrp,pci,earfcn
08:00:00.000,40.00000,116.30000,-90,1,38400
08:00:01.000,40.00010,116.30010,-101,1,38400
08:00:02.000,40.00020,116.30020,,1,38400
08:00:03.000,40.00030,116.30030,-75,2,38400
08:00:04.000,40.00040,116.30040,-60,2,38400
08:00:05.000,40.00050,116.30050,-118,2,38400
08:00:06.000,40.00060,116.30060,-82,3,38400
08:00:07.000,40.00070,116.30070,,3,38400
08:00:08.000,40.00080,116.30080,-95,3,38400
08:00:09.000,40.00090,116.30090,-70,3,38400
08:00:40.000,40.00100,116.30100,-88,3,38400
08:00:41.000,40.00110,116.30110,-66,3,38400
EOF
"$logio" project init "$p" >/dev/null || exit 1
"$logio" import-txt "$p" "$dir/small.csv" --sep comma --date-format hh:nn:ss.ms --stream Drive \
    --map time=RecordTime,lat=Latitude,lon=Longitude,rsrp=PBCH_RSRP,pci=PCI,earfcn=EARFCN >/dev/null 2>&1 ||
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
[ "$(wc -l <"$dir/stdout")" -eq 5 ] || { echo "FAIL: every numeric IE of the stream"; failed=1; }

want=1
refuses() { # pattern, args...; the status wanted in $want
    pattern=$1
    shift
    refused 60 "$pattern" "$logio" "$@" || return
    if [ "$status" -ne "$want" ]; then
        echo "FAIL (status $status): $*"
        failed=1
    else
        echo "ok: refuses $*"
    fi
}
# A stream without positions: no map of it.
printf 'time,rsrp\n08:00:00.000,-90\n08:00:01.000,-80\n' >"$dir/nofix.csv"
"$logio" import-txt "$p" "$dir/nofix.csv" --sep comma --date-format hh:nn:ss.ms --stream Walk \
    --map time=RecordTime,rsrp=PBCH_RSRP >/dev/null 2>&1 || { echo "FAIL: import-txt nofix"; exit 1; }

check "a map as PNG" "^wrote $dir/map.png: map of PBCH_RSRP, 12 points, 1200x900\$" \
    "$logio" plot "$p" --stream "$s" --ie PBCH_RSRP --out "$dir/map.png"
[ "$(head -c 4 "$dir/map.png" | od -An -c | tr -d ' ')" = '211PNG' ] || { echo "FAIL: a PNG"; failed=1; }
check "a map as SVG with its legend" "^wrote $dir/map.svg: map of PBCH_RSRP" \
    "$logio" plot "$p" --stream "$s" --ie 33415 --bins=-100,-80 --out "$dir/map.svg" --size 800x600
# 2 of the 12 points below -100, 4 in [-100, -80), 4 above, 2 without a value.
for t in '&lt; -100' '[-100, -80)' '≥ -80' 'no value' '16.7 %' '33.3 %'; do
    grep -qF ">$t</text>" "$dir/map.svg" || { echo "FAIL: SVG lacks $t"; failed=1; }
done
for kind in cdf histogram timeline; do
    check "a $kind as PDF" "^wrote $dir/$kind.pdf: $kind of PBCH_RSRP, 10 values" \
        "$logio" plot "$p" --stream "$s" --ie PBCH_RSRP --kind $kind --out "$dir/$kind.pdf"
done
mkdir -p "$dir/here"
check "the picture's name by default" "^wrote small_Drive_PCI_histogram.png: " \
    sh -c "cd '$dir/here' && '$logio' plot '$p' --stream '$s' --ie PCI --kind histogram"
[ -f "$dir/here/small_Drive_PCI_histogram.png" ] || { echo "FAIL: default name"; failed=1; }

check "--sites without cells: a warning, and the map" "^wrote $dir/nosites.png: map of PBCH_RSRP" \
    "$logio" plot "$p" --stream "$s" --ie PBCH_RSRP --sites --out "$dir/nosites.png"
grep -q 'holds no cell with a position' "$dir/stderr" || { echo "FAIL: no warning without cells"; failed=1; }

# Cell sites from a workbook: the cells of EARFCN 38400 and PCI 1 to 3.
/usr/bin/python3 - "$dir/cells.xlsx" <<'EOF'
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["MCC", "MNC", "CellName", "SiteName", "TAC", "eNodeBID", "ECellID", "Longitude",
           "Latitude", "Azimuth", "EARFCN", "PCI"])
for i, (lon, lat) in enumerate([(116.3005, 40.0020), (116.2990, 39.9990), (116.3020, 40.0005)]):
    ws.append([460, 0, "C%d" % (i + 1), "站点%d" % (i + 1), 1, 100 + i, 25600 + i, lon, lat,
               120 * i, 38400, i + 1])
wb.save(sys.argv[1])
EOF
"$logio" import-cells "$p" "$dir/cells.xlsx" --protocol lte >/dev/null 2>&1 || { echo "FAIL: import-cells"; failed=1; }
check "a map with the cell sites" "^wrote $dir/sites.svg: map of PBCH_RSRP, 12 points" \
    "$logio" plot "$p" --stream "$s" --ie PBCH_RSRP --sites --out "$dir/sites.svg"
for t in '站点1' '站点2' '站点3' "to the serving cell's site"; do
    grep -qF ">$t</text>" "$dir/sites.svg" || { echo "FAIL: the sites map lacks $t"; failed=1; }
done
[ -s "$dir/stderr" ] && grep -v '导入数据流' "$dir/stderr" | grep -q . && { echo "FAIL: warnings with --sites"; failed=1; }

refuses "keeps no stream nothing" stats "$p" --stream nothing
refuses 'does not carry IE RxLev' stats "$p" --stream "$s" --ies RxLev
refuses 'no IE named Nope' stats "$p" --stream "$s" --ies Nope
refuses 'IE RecordText holds texts' stats "$p" --stream "$s" --ies RecordText
want=2
refuses 'table, tsv or json' stats "$p" --stream "$s" --format xml
want=1

# Refused pictures leave nothing behind, and an earlier picture as it was.
cp "$dir/map.png" "$dir/before.png"
nopic() { # pattern, args...
    refuses "$@"
    [ -z "$(ls "$dir" | grep -E '\.part|^bad')" ] || { echo "FAIL: left behind by $*"; ls "$dir"; failed=1; }
}
nopic 'does not carry IE RxLev' plot "$p" --stream "$s" --ie RxLev --out "$dir/bad.png"
nopic 'no IE named Nope' plot "$p" --stream "$s" --ie Nope --out "$dir/bad.png"
nopic 'no valid position fix' plot "$p" --stream nofix_Walk --ie PBCH_RSRP --out "$dir/bad.png"
nopic 'no valid position fix' plot "$p" --stream nofix_Walk --ie PBCH_RSRP --out "$dir/map.png"
cmp -s "$dir/map.png" "$dir/before.png" || { echo "FAIL: the earlier picture changed"; failed=1; }
nopic '"1,a" is not a number|"a" is not a number' plot "$p" --stream "$s" --ie PBCH_RSRP --bins 1,a --out "$dir/bad.png"
nopic 'must ascend' plot "$p" --stream "$s" --ie PBCH_RSRP --bins=-80,-100 --out "$dir/bad.png"
want=2
nopic 'map, cdf, histogram or timeline' plot "$p" --stream "$s" --ie PBCH_RSRP --kind pie --out "$dir/bad.png"
nopic '--size takes WIDTHxHEIGHT' plot "$p" --stream "$s" --ie PBCH_RSRP --size big --out "$dir/bad.png"
nopic '--size must lie between' plot "$p" --stream "$s" --ie PBCH_RSRP --size 99999x10 --out "$dir/bad.png"
want=1
nopic '--sites goes with --kind map' plot "$p" --stream "$s" --ie PBCH_RSRP --kind cdf --sites --out "$dir/bad.png"
want=2
nopic 'must end in .png, .svg or .pdf' plot "$p" --stream "$s" --ie PBCH_RSRP --out "$dir/bad.jpg"
want=1
nopic 'cannot write' plot "$p" --stream "$s" --ie PBCH_RSRP --out "$dir/nowhere/bad.png"
mkdir -p "$dir/folder.png"
nopic 'is a folder' plot "$p" --stream "$s" --ie PBCH_RSRP --out "$dir/folder.png"
exit $failed
