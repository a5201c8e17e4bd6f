#!/usr/bin/env bash
# Run as root when installing the product on a machine, and again to add a teacher's account:
#   sudo scripts/setup-machine.sh [account...]
# Makes the product's group (CORVANE_GROUP, default "corvane"), adds the accounts given to it, and
# makes the folder of the machine-wide locks (mutexes below the machine root, CORVANE_SYSTEM_ROOT
# or /var/lib/tavix) root's, of that group and closed to everyone else (2770). The programs then let
# only the group's accounts take a machine-wide lock: another account cannot hold the one that tells
# the main program a copy runs in another session. Without this folder every account can. An
# account added to the group takes it at its next login.
set -euo pipefail

group="${CORVANE_GROUP:-corvane}"
root=/var/lib/tavix
if [[ "${CORVANE_SYSTEM_ROOT:-}" == /* ]]; then
  root="$CORVANE_SYSTEM_ROOT"
fi
folder="$root/mutexes"

if [ "$(id -u)" != 0 ]; then
  echo "setup-machine.sh: run it as root" >&2
  exit 1
fi

getent group "$group" >/dev/null || groupadd --system "$group"
for account in "$@"; do
  usermod --append --groups "$group" "$account"
done

mkdir -p "$root"
# A folder made before by a program is taken over; anything else in its place goes.
if [ -L "$folder" ] || { [ -e "$folder" ] && [ ! -d "$folder" ]; }; then
  rm -f "$folder"
fi
mkdir -p "$folder"
chown root:"$group" "$folder"
chmod 2770 "$folder"
# Lock files made before belong to the group too; whatever else lies there is no lock of ours.
find "$folder" -mindepth 1 -maxdepth 1 ! -type f -exec rm -rf {} +
find "$folder" -mindepth 1 -maxdepth 1 -type f -exec chown root:"$group" {} + -exec chmod 0660 {} +
echo "setup-machine.sh: $folder is the group $group's; accounts of the group: $(getent group "$group" | cut -d: -f4)"
