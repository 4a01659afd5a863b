#!/bin/sh
# Times and values a user can trust, through the commands: logs past
# midnight dated day by day, damaged logs reported on import, text fields
# that do not read refused and reported, the text stream's protocol, and one
# way to print no value.
#   trust_checks.sh LOGIO DATA WORKDIR midnight|damaged|text-fields|protocol|no-value
set -u
. "$(dirname "$0")/refusal.sh"
logio=$1
data=$2
dir=$3
group=$4
rm -rf "$dir"
mkdir -p "$dir"
failed=0
export TZ=Asia/Shanghai
export LOGIO_SYSTEM_CONFIG="$dir/system.conf"
p="$dir/proj"
"$logio" project init "$p" >/dev/null || exit 1

# run WHAT COMMAND...: the command succeeds; its output in $dir/stdout and $dir/stderr.
run() {
    what=$1
    shift
    if "$logio" "$@" >"$dir/stdout" 2>"$dir/stderr"; then
        echo "ok: $what"
    else
        echo "FAIL ($what): logio $*"
        sed 's/^/  got: /' "$dir/stderr" | head -20
        failed=1
    fi
}
# out PATTERN [FILE]: the last command's stdout (or FILE) has a line matching PATTERN.
out() {
    grep -Eq -- "$1" "${2:-$dir/stdout}" ||
        { echo "FAIL: no line $1 in ${2:-stdout}"; sed 's/^/  got: /' "${2:-$dir/stdout}" | head -20; failed=1; }
}
err() { out "$1" "$dir/stderr"; }

case "$group" in
midnight)
    # Once past midnight (about 80 minutes from 23:30), and twice (about 40
    # hours from 22:00).
    "$logio" gen-log "$dir/once.log" --records 2000 --start 23:30:00 --step-ms 2400 \
        --handsets 1 --no-lte --no-scanners >/dev/null || exit 1
    "$logio" gen-log "$dir/twice.log" --records 300 --start 22:00:00 --step-ms 480000 \
        --handsets 1 --no-lte --no-scanners >/dev/null || exit 1
    run "log info, once" log info "$dir/once.log"
    out '^time range:  2024-03-05 23:3[0-9:.]+ - 2024-03-06 0[01]:'
    run "log info, twice" log info "$dir/twice.log"
    out '^time range:  2024-03-05 22:[0-9:.]+ - 2024-03-07 '
    run "log dump dates the records of each day" log dump "$dir/twice.log"
    tail -1 "$dir/stdout" >"$dir/last"
    out '"local":"2024-03-07 ' "$dir/last"
    run "import" import "$p" "$dir/once.log" "$dir/twice.log"
    out '^  time span: 2024-03-05 23:3[0-9:.]+ - 2024-03-06 0[01]:'
    out '^  time span: 2024-03-05 22:[0-9:.]+ - 2024-03-07 '
    run "streams" streams "$p"
    out '^  time span:  2024-03-05 22:[0-9:.]+ - 2024-03-07 '
    stream=$(grep -E '^twice_' "$dir/stdout" | head -1)
    run "rows" rows "$p" --stream "$stream" --ies RecordID --format tsv
    tail -n +2 "$dir/stdout" | cut -f1 >"$dir/times"
    sort -c "$dir/times" 2>/dev/null || { echo "FAIL: rows are not in time order"; failed=1; }
    head -1 "$dir/times" | grep -q '^2024-03-05 22:' || { echo "FAIL: first row's day"; failed=1; }
    tail -1 "$dir/times" | grep -q '^2024-03-07 ' || { echo "FAIL: last row's day"; failed=1; }
    grep -q '^2024-03-06 ' "$dir/times" || { echo "FAIL: no row on the day between"; failed=1; }
    run "timeline" plot "$p" --stream "$stream" --ie RecordID --kind timeline --out "$dir/t.png"
    out '^time span: 2024-03-05 22:[0-9:.]+ - 2024-03-07 '
    ;;
damaged)
    "$logio" gen-log "$dir/whole.log" --records 20000 --handsets 1 --no-lte --no-scanners \
        >/dev/null || exit 1
    # Cut off in the middle of a record, and spoiled in the middle.
    head -c 2000000 "$dir/whole.log" >"$dir/cut.log"
    cp "$dir/whole.log" "$dir/spoilt.log"
    printf 'XXXXXXXXXXXXXXXX' | dd of="$dir/spoilt.log" bs=1 seek=1000000 conv=notrunc 2>/dev/null
    run "a cut log imports" import "$p" "$dir/cut.log"
    err "cut.log: 1 damaged record\(s\) skipped between byte [0-9]+ and byte 2000000$"
    out "^log: +$dir/cut.log \([0-9]+ rows, [0-9]+ streams, 1 damaged records skipped\)$"
    run "a spoilt log imports" import "$p" "$dir/spoilt.log"
    err "spoilt.log: [0-9]+ damaged record\(s\) skipped between byte 99[0-9]{4} and byte 100[0-9]{4}$"
    out "^log: +$dir/spoilt.log .*damaged records skipped\)$"
    run "a sound log says nothing of damage" import "$p" "$dir/whole.log"
    grep -q 'damaged record' "$dir/stdout" "$dir/stderr" && { echo "FAIL: damage reported"; failed=1; }
    ;;
text-fields)
    f="$dir/fields.csv"
    {
        printf 'time,lat,lon,rsrp,pci\n'
        printf '1617557116360,45.3461,-75.8160,-88,96\n'
        printf '1617557121542,45.3462,-75.8161,abc,96\n'
        printf '1617557126000,45.3463\n'
        printf '\n'
        printf 'soon,45.3464,-75.8163,-87,97\n'
        i=0
        while [ $i -lt 25 ]; do
            printf '16175571%05d,45.35,-75.82,x,y\n' $((30000 + i))
            i=$((i + 1))
        done
    } >"$f"
    run "a file with bad fields imports" import-txt "$p" "$f" --sep comma --date-format epoch-ms \
        --map time=RecordTime,lat=Latitude,lon=Longitude,rsrp=CRS_RSRP,pci=PCI
    err "fields.csv:3: column 4 \"rsrp\" \(CRS_RSRP\): \"abc\" is not a number; left out of the row$"
    err "fields.csv:4: 2 field\(s\), the mapping needs 5; line skipped$"
    err "fields.csv:6: column 1 \"time\" \(RecordTime\): \"soon\" is not a time; the row has no time$"
    err "fields.csv: 33 more refused$"
    [ "$(grep -c 'fields.csv:[0-9]*:' "$dir/stderr")" -eq 20 ] || { echo "FAIL: the first 20"; failed=1; }
    out '^rows: +28$'
    out '^refused: +1 line\(s\) with too few fields, 52 field\(s\) that do not read$'
    run "rows" rows "$p" --stream fields_UnknownDevice --ies CRS_RSRP,PCI --format tsv
    out '^2021-04-05 01:25:21.542	2		96$'
    ;;
protocol)
    run "LTE IEs make an LTE stream" import-txt "$p" "$data/opencellid_carling.csv" --sep comma \
        --date-format epoch-ms --map measured_at=RecordTime,lat=Latitude,lon=Longitude,pci=PCI
    out '^stream: +opencellid_carling_UnknownDevice \(LTE, type 1\)$'
    run "its IEs can be exported again" export-txt "$p" --stream opencellid_carling_UnknownDevice --list-params
    out '^  LTE/.*/PCI$'
    cp "$data/opencellid_carling.csv" "$dir/chosen.csv"
    run "--protocol chooses" import-txt "$p" "$dir/chosen.csv" --sep comma --date-format epoch-ms \
        --map measured_at=RecordTime,pci=PCI --protocol gsm
    out '^stream: +chosen_UnknownDevice \(GSM, type 1\)$'
    refused 20 '--protocol must be td-scdma, gsm or lte, not "umts"' "$logio" import-txt "$p" \
        "$dir/chosen.csv" --sep comma --map measured_at=RecordTime --protocol umts &&
        echo "ok: refuses --protocol umts"
    ;;
no-value)
    # No value three ways: an empty field, the no-value code, an IE the row lacks.
    printf 'time,rsrp,pci\n1617557116360,-88,96\n1617557121542,,97\n1617557126000,-255,98\n' \
        >"$dir/gaps.csv"
    run "import" import-txt "$p" "$dir/gaps.csv" --sep comma --date-format epoch-ms \
        --map time=RecordTime,rsrp=CRS_RSRP,pci=PCI
    s=gaps_UnknownDevice
    run "rows as tsv" rows "$p" --stream $s --ies CRS_RSRP,PCI,RxLev --format tsv
    out '^2021-04-05 01:25:21.542	2		97	$'
    out '^2021-04-05 01:25:26.000	3		98	$'
    run "rows as json" rows "$p" --stream $s --ies CRS_RSRP,PCI,RxLev --format json
    out '^\{"RecordTime":"2021-04-05 01:25:21.542","Sync":2,"CRS_RSRP":null,"PCI":97,"RxLev":null\}$'
    out '^\{"RecordTime":"2021-04-05 01:25:26.000","Sync":3,"CRS_RSRP":null,"PCI":98,"RxLev":null\}$'
    run "rows as a table" rows "$p" --stream $s --ies CRS_RSRP
    grep -q -- -255 "$dir/stdout" && { echo "FAIL: -255 in the table"; failed=1; }
    run "rows --raw" rows "$p" --stream $s --ies CRS_RSRP,PCI --format json --raw
    out '"Sync":2,"CRS_RSRP":null,"PCI":97\}$'
    out '"Sync":3,"CRS_RSRP":-255,"PCI":98\}$'
    run "stats" stats "$p" --stream $s --ies CRS_RSRP --format json
    out '"count":1,.*"min":-88,"max":-88,"mean":-88'
    ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac
exit $failed
