#!/bin/sh
# Runs "qvmxl --dump" over every file of the MusicXML suite: every file,
# compressed (.mxl) or plain, is imported (exit 0); no file may leave a
# sanitizer report. The files are dumped by one process, since a sanitized
# process costs more to start than a file of the suite to import.
tool=$1
shift
status=0
# check <expected exit status> <file>...
check() {
    want=$1
    shift
    out=$("$tool" --dump "$@" 2>&1)
    code=$?
    if [ "$code" -ne "$want" ] || printf '%s' "$out" | grep -q -e "Sanitizer" -e "runtime error"; then
        if [ $# -eq 1 ]; then what=$1; else what="$# files"; fi
        echo "unexpected result $code for $what"
        printf '%s\n' "$out" | grep -B1 "^import false" | grep "^file "
        printf '%s\n' "$out" | tail -20
        status=1
    fi
}
imported=
for file in "$@"; do
    imported="$imported
$file"
done
# The file names hold no line breaks; split on them alone.
old_ifs=$IFS
IFS='
'
# shellcheck disable=SC2086
[ -z "$imported" ] || check 0 $imported
IFS=$old_ifs
echo "$# files dumped"
exit $status
