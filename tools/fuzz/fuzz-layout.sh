#!/bin/sh
# Opt-in fuzzing of the main view's layout-page reader: the layout target of fuzz-inputs.sh (see there).
#
#   tools/fuzz/fuzz-layout.sh [seconds]        (default 60)
exec "$(dirname "$0")/fuzz-inputs.sh" layout "${1:-60}"
