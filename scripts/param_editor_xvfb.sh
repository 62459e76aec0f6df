#!/usr/bin/env bash
# Runs the job-file editor in the current (flight) directory as an analyst would, on a
# virtual X server of its own: its answers come from standard input, and a right-button
# click in its window "Doppler Analysis Parameters" starts the completion, which writes the
# parameter files and the job files.  The editor's output goes to standard output; its exit
# status is the script's.  Used by the main job (scripts/demo.sh) and by the editor's CTest
# runs.
#   scripts/param_editor_xvfb.sh <param_editor or param_editor_rvp5> [W|G] < answers
set -euo pipefail
editor=$1
shift
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "param_editor_xvfb.sh: $tool is missing (scripts/install.sh installs it)" >&2
    exit 2
  fi
done

# A display of its own: Xvfb picks a free number and writes it once it accepts clients.
# Before the editor starts, a client must get through to it: a server that gives its
# number but takes no client is replaced, up to three servers in all.  Without -noreset
# the server would reset when that first client leaves, while the editor connects.
display_file=$(mktemp)
xvfb_log=$(mktemp)
xvfb=""
trap '[[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; rm -f "$display_file" "$xvfb_log"' EXIT
start_xvfb() {
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x8 -nolisten tcp -noreset 3>"$display_file" >"$xvfb_log" 2>&1 &
  xvfb=$!
  # A loaded machine's first Xvfb (fonts, keymap) may take many seconds: up to a minute.
  for _ in $(seq 600); do
    if grep -q . "$display_file" || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
    sleep 0.1
  done
  grep -q . "$display_file" || return 1
  DISPLAY=:$(head -n1 "$display_file")
  export DISPLAY
  for _ in $(seq 50); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then return 0; fi
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
started=false
for attempt in 1 2 3; do
  if start_xvfb; then
    started=true
    break
  fi
  echo "param_editor_xvfb.sh: Xvfb served no display that a client could open (attempt $attempt of 3); its log:" >&2
  sed 's/^/  /' "$xvfb_log" >&2
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  unset DISPLAY
done
if ! $started; then
  echo "param_editor_xvfb.sh: the virtual X server (Xvfb) did not start" >&2
  exit 2
fi

# A program started in the background reads /dev/null unless told otherwise: the editor
# gets the script's standard input.
exec 4<&0
timeout 120 "$editor" "$@" <&4 &
editor_pid=$!
window=""
while kill -0 "$editor_pid" 2>/dev/null; do
  window=$(xdotool search --onlyvisible --name "Doppler Analysis Parameters" 2>/dev/null | head -n1 || true)
  if [[ -n $window ]]; then break; fi
  sleep 0.2
done
if [[ -n $window ]]; then
  xdotool mousemove --window "$window" 700 60 click 3
fi
status=0
wait "$editor_pid" || status=$?
exit "$status"
