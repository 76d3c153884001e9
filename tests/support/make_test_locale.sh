#!/bin/sh
# Makes the decimal-comma locale de_DE.UTF-8 in the given folder. Without localedef or the
# locale's source it says what is missing and leaves the folder without it: the tests run under
# that locale then fail, and the next build tries again.
dir="$1"
mkdir -p "$dir"
if localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8.new" 2>"$dir/localedef.log" ||
    [ -f "$dir/de_DE.UTF-8.new/LC_NUMERIC" ]; then
    rm -rf "$dir/de_DE.UTF-8"
    mv "$dir/de_DE.UTF-8.new" "$dir/de_DE.UTF-8"
else
    rm -rf "$dir/de_DE.UTF-8.new"
    echo "warning: the decimal-comma test locale was not made (localedef -i de_DE -f UTF-8):" >&2
    cat "$dir/localedef.log" >&2
    echo "the Debian package \"locales\" holds the locale's source" >&2
fi
exit 0
