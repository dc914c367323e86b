#!/bin/sh
# appstreamcli validate --no-net on the metainfo file: every error, warning and info fails, but
# one. AppStream before 1.0 (Debian 12 has 0.16) does not know the <developer> tag that replaced
# <developer_name>, and says "unknown-tag developer"; that note alone is let through.
# Usage: validate_metainfo.sh APPSTREAMCLI METAINFO
output=$("$1" validate --no-net "$2" 2>&1)
status=$?
printf '%s\n' "$output"
findings=$(printf '%s\n' "$output" | grep -E '^[EWI]: ' | grep -vE '^I: [^ ]+ unknown-tag developer$')
if [ -n "$findings" ] || [ $status -ne 0 ]; then
  echo "validate_metainfo.sh: the validator found the faults above" >&2
  exit 1
fi
