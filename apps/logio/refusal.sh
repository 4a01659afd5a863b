# Sourced by the check scripts. refused SECONDS PATTERN COMMAND...: runs the
# command, its output in $dir/stdout and $dir/stderr. True when it was
# refused: it ended in time with a status from 1 to 125 and its message
# matches PATTERN. Otherwise says why, sets failed=1 and is false; $status
# holds the command's status either way.
refused() {
    seconds=$1
    pattern=$2
    shift 2
    timeout "$seconds" "$@" >"$dir/stdout" 2>"$dir/stderr"
    status=$?
    if [ "$status" -eq 124 ]; then
        echo "FAIL (no end within $seconds s): $*"
    elif [ "$status" -eq 0 ] || [ "$status" -gt 125 ]; then
        echo "FAIL (status $status): $*"
    elif ! grep -Eq -- "$pattern" "$dir/stderr"; then
        echo "FAIL (message): $*"
        echo "  wanted: $pattern"
        sed 's/^/  got:    /' "$dir/stderr" | head -20
    else
        return 0
    fi
    failed=1
    return 1
}
