#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts the main program.
# On a machine without a display it starts a virtual one (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# CORVANE_RELEASE_DIR: another folder for the release build (CI's check of this script uses one).
build_dir="${CORVANE_RELEASE_DIR:-build/release}"
./scripts/build-release.sh "$build_dir"

if [ -z "${DISPLAY:-}" ]; then
  # A display number of our own: Xvfb gives up when another server holds the number's lock file, and
  # the socket that then answers would be that server's.
  xvfb_pid=
  for _ in $(seq 20); do
    number=$((90 + RANDOM % 900))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    candidate=$!
    for _ in $(seq 100); do
      kill -0 "$candidate" 2>/dev/null || break
      [ -S "/tmp/.X11-unix/X$number" ] && { xvfb_pid=$candidate; break; }
      sleep 0.1
    done
    [ -n "$xvfb_pid" ] && break
    kill "$candidate" 2>/dev/null || true
  done
  if [ -z "$xvfb_pid" ]; then
    echo "run.sh: no display, and no virtual display (Xvfb) could be started" >&2
    exit 1
  fi
  display=":$number"
  echo "run.sh: no display; started Xvfb on $display"
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  # A tray host, so that the program's tray icon has a place to live.
  trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
  trayer_pid=$!
  trap 'kill $trayer_pid $xvfb_pid 2>/dev/null || true' EXIT
fi

# Without a configured elevation command the service runs with the caller's rights.
config="$build_dir/bin/corvane/config.ini"
if ! grep -qis '^[[:space:]]*ElevationCommand[[:space:]]*=' "$config"; then
  mkdir -p "$(dirname "$config")"
  line="ElevationCommand=$PWD/scripts/elevate-same-user"
  if grep -qis '^[[:space:]]*\[GENERAL\]' "$config"; then
    sed -i "/^[[:space:]]*\[[Gg][Ee][Nn][Ee][Rr][Aa][Ll]\]/a $line" "$config"
  else
    printf '[GENERAL]\n%s\n' "$line" >> "$config"
  fi
fi
if grep -qis '^[[:space:]]*ElevationCommand[[:space:]]*=.*/scripts/elevate-same-user[[:space:]]*$' "$config"; then
  echo "run.sh: the elevated service runs with your own rights (scripts/elevate-same-user); for root rights" \
       "set ElevationCommand=/usr/bin/pkexec in [GENERAL] of $config."
fi

set +e
"$build_dir/bin/Corvane" "$@"
code=$?
set -e
logs="${XDG_CONFIG_HOME:-$HOME/.config}/Tavix/Corvane/logs"
case "$code" in
  0) ;;
  1)
    echo "run.sh: Corvane ended with exit code 1: the elevated service could not be started through the" \
         "elevation command (setting ElevationCommand in $config). See the log in $logs." >&2
    ;;
  255) echo "run.sh: another copy of Corvane runs already (it was brought to the front, or it runs in another user's session)." >&2 ;;
  *) echo "run.sh: Corvane ended with exit code $code; see the log in $logs." >&2 ;;
esac
exit "$code"
