#!/usr/bin/env bash
# The release's version, read from where it is kept: the CMake project version.
set -euo pipefail
sed -n 's/^project(quillenmarsh VERSION \([^ ]*\) .*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
