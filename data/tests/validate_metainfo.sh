#!/bin/sh
# appstreamcli --pedantic on the metainfo file (validate) or on an installed tree (validate-tree),
# without the network. Every finding fails but these, each the price of one choice:
#  - AppStream before 1.0 (Debian 12 has 0.16) does not know <developer> yet ("unknown-tag
#    developer"), and 1.0 calls <developer_name>, which 0.16 shows, deprecated: the file has both;
#  - AppStream 1.0 wants a homepage, and the project has no web address yet. Its validator lets a
#    component without one say so (url-homepage-missing is on its list of findings that may be
#    lowered): lowered to an info here, on 1.0 only, since 0.16 does not know the finding.
# Usage: validate_metainfo.sh APPSTREAMCLI validate|validate-tree PATH
if [ $# -ne 3 ]; then
  echo "usage: $0 APPSTREAMCLI validate|validate-tree PATH" >&2
  exit 2
fi
cli=$1 command=$2 path=$3

# The version is read in the C locale, and as the first dotted number of the answer: the words
# around it are translated ("Версия AppStream: 0.16.1" under ru_RU).
version=$(LC_ALL=C LANGUAGE= "$cli" --version | grep -oE '[0-9]+(\.[0-9]+)+' | head -n 1)
if [ -z "$version" ]; then
  echo "validate_metainfo.sh: $cli --version gave no version" >&2
  exit 2
fi
case $version in
0.*)
  allowed='I: unknown-tag developer'
  set -- ;;
*)
  allowed='I: developer-name-tag-deprecated|I: url-homepage-missing'
  set -- --override=url-homepage-missing=info ;;
esac

output=$("$cli" "$command" --pedantic --no-net "$@" "$path" 2>&1)
status=$?
printf 'AppStream %s: appstreamcli %s --pedantic --no-net %s\n%s\n' "$version" "$command" "$*" "$output"
# A finding reads "X: component:line: tag [detail]" (indented under its file name by validate-tree);
# the indent, component and line are dropped to compare.
findings=$(printf '%s\n' "$output" | sed -E 's/^ +//' | grep -E '^[EWIP]: ' | sed -E 's/^([EWIP]): [^ ]+ /\1: /' |
  grep -vxE "$allowed")
if [ -n "$findings" ] || [ $status -ne 0 ]; then
  echo "validate_metainfo.sh: the validator found the faults above (status $status):" >&2
  printf '%s\n' "$findings" >&2
  exit 1
fi
