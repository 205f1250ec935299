#!/usr/bin/env bash
# The manual pages as the build fills them in: the folder the title picture is looked for
# in is the one this build installs it to, and no place was left empty, as one once was
# ("then in , then beside its own executable") when the folder was no CMake variable.
#
# Usage: tests/manual_pages_filled_test.sh DATA_DIR PAGE...
set -euo pipefail
data_dir=$1
shift
for page in "$@"; do
  [ -s "$page" ] || { echo "FAILED: no manual page $page"; exit 1; }
  grep -qF ".IR $data_dir ," "$page" || { echo "FAILED: $page does not name $data_dir"; exit 1; }
  if grep -nE '@[A-Za-z_]+@|^\.(I|B|IR|BR|RI|BI|IB)[[:space:]]*[,.;]?[[:space:]]*$' "$page"; then
    echo "FAILED: $page has a place left unfilled (above)"
    exit 1
  fi
done
echo "passed"
