#!/usr/bin/env bash
# Writes the seed corpora of the registry fuzz targets: valid hive files and .reg files with
# every value kind, escapes, nested and empty keys and deletions, one folder per target.
# Usage: scripts/registry-fuzz-seeds.sh <output folder>
set -euo pipefail
out=${1:?usage: registry-fuzz-seeds.sh <output folder>}
hive="$out/fuzz_registry_hive"
reg="$out/fuzz_reg_import"
mkdir -p "$hive" "$reg"

printf 'zorbel-hive 1\nend\n' >"$hive/empty.hive"
printf '%s\n' 'zorbel-hive 1' \
  'value "" sz "default value of the root"' \
  'key "Software"' \
  'key "Software" "Quendra"' \
  'value "Name" sz "text with \"quotes\" and \\ backslash"' \
  'value "Path" expand "%HOME%\\bin"' \
  'value "List" multi "first" "second" ""' \
  'value "Count" dword 4294967295' \
  'value "Blob" binary 00ff10' \
  'value "Empty" binary' \
  'key "Software" "Quendra" "Empty key"' \
  'end' >"$hive/all-kinds.hive"
printf '%s\n' '# a comment' '' 'zorbel-hive 1' \
  $'key "Caf\xc3\xa9" "\xe6\x97\xa5\xe6\x9c\xac"' \
  'value "ctl" sz "a\nb\rc\td\0e\xff"' \
  'value "UPPER" dword 0' \
  'end' >"$hive/escapes.hive"

printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Control Panel\Colors]' \
  '"ButtonFace"="212 208 200"' \
  '@="default value"' \
  '"Count"=dword:0000002a' \
  '"Blob"=hex:00,ff,10' \
  '"Path"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00' \
  '"List"=hex(7):61,00,00,00,62,00,00,00,00,00' \
  '"Old"=-' '' \
  '[-HKEY_CURRENT_USER\Obsolete]' '' \
  '[HKEY_LOCAL_MACHINE\Software\Quendra]' \
  '"Long"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\' \
  '  10,11,12' \
  '; a comment' >"$reg/colors.reg"
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CLASSES_ROOT\CLSID\{00000000-0000-0000-0000-000000000001}\InprocServer32]' \
  '@="/usr/lib/libZorbel.so"' \
  '"ThreadingModel"="Apartment"' \
  '"Escaped"="a\"b\\c"' \
  '"Both"=multi:"a\0b","c"' >"$reg/classes.reg"
# The same text as UTF-16LE with a byte order mark.
printf '\xff\xfe' >"$reg/utf16.reg"
iconv -f UTF-8 -t UTF-16LE "$reg/classes.reg" >>"$reg/utf16.reg"
echo "registry seeds: $(ls "$hive" | wc -l) hive files, $(ls "$reg" | wc -l) .reg files in $out"
