#!/usr/bin/env bash
# Fails when a file under src/, libs/ or server/ includes a Qt header: Qt stays inside platform/.
set -u
cd "$(dirname "$0")/../.."
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Q[A-Za-z]' src libs server 2>/dev/null || true)
# A platform header may include Qt only when it is the platform's own: no file under src/, libs/ or server/ includes it.
hits_platform=""
for h in $(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]|qt)' --include='*.h' platform 2>/dev/null); do
    users=$(grep -rnF "\"$h\"" src libs server 2>/dev/null || true)
    [ -n "$users" ] && hits_platform+="$h (a Qt header) is included by:"$'\n'"$users"$'\n'
done
if [ -n "$hits$hits_platform" ]; then
    echo "Qt headers outside platform/ sources:"
    echo "$hits"
    echo "$hits_platform"
    exit 1
fi
echo "no-Qt check: ok"
