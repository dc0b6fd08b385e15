#!/usr/bin/env bash
# Fails when a file under src/, libs/ or server/ includes a Qt header: Qt stays inside platform/.
set -u
cd "$(dirname "$0")/../.."
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Q[A-Za-z]' src libs server 2>/dev/null || true)
# Platform's public headers include no Qt either: only its .cpp files may.
hits_platform=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]|qt)' --include='*.h' platform 2>/dev/null || true)
if [ -n "$hits$hits_platform" ]; then
    echo "Qt headers outside platform/ sources:"
    echo "$hits"
    echo "$hits_platform"
    exit 1
fi
echo "no-Qt check: ok"
