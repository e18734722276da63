#!/bin/sh
# Runs a program on one processor only (the first this process may use). A thread that races the
# program's exit loses that race there nearly every run, where spread over processors it loses it
# once in several.
set -eu
first=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
exec taskset -c "$first" "$@"
