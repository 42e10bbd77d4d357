#!/bin/sh
# Runs "qvmxl --dump" over every file of the MusicXML suite: a compressed
# (.mxl) file is not opened (exit 1, "import false"), every other file is
# imported (exit 0); no file may leave a sanitizer report.
tool=$1
shift
status=0
for file in "$@"; do
    out=$("$tool" --dump "$file" 2>&1)
    code=$?
    case "$file" in
        *.mxl) want=1 ;;
        *) want=0 ;;
    esac
    if [ "$code" -ne "$want" ] || printf '%s' "$out" | grep -q -e "Sanitizer" -e "runtime error"; then
        echo "unexpected result $code for $file"
        printf '%s\n' "$out" | tail -20
        status=1
    fi
done
echo "$# files dumped"
exit $status
