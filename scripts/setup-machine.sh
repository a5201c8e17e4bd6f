#!/bin/bash
# Makes the product's group and the folder of the machine-wide locks. The package's postinst runs it
# (installed as /usr/libexec/corvane/setup-machine); without the package, run it as root once:
#   sudo scripts/setup-machine.sh [account...]
# The group (CORVANE_GROUP, default "corvane") holds the accounts that may run the main program; the
# accounts given join it (from their next login). The lock folder (mutexes below the machine root,
# CORVANE_SYSTEM_ROOT or /var/lib/tavix) is root's, readable by the group and closed to everyone
# else (0750): nobody but root makes, renames or removes anything in it. It holds the lock files,
# made once by root: "Corvane.lock" of the group (0640, which its accounts open and lock: a copy of
# the main program runs in another session) and "ZLService.lock" of the elevated service (0600,
# root's alone: no account can hold it to keep the service from starting). Anything else found
# there, and a lock file that is not exactly that (an earlier layout let the group write the
# folder), is replaced. Nothing here follows a link or changes a file it did not just make.
set -euo pipefail

group="${CORVANE_GROUP:-corvane}"
root=/var/lib/tavix
if [[ "${CORVANE_SYSTEM_ROOT:-}" == /* ]]; then
  root="$CORVANE_SYSTEM_ROOT"
fi
folder="$root/mutexes"

fail() {
  echo "setup-machine: $*" >&2
  exit 1
}

[ "$(id -u)" = 0 ] || fail "run it as root"

getent group "$group" >/dev/null || groupadd --system "$group"
for account in "$@"; do
  usermod --append --groups "$group" "$account"
done

# The machine root: root's and nobody else's to write, so that its entries are root's to act on by
# name. A link or a file in its place is not taken over.
if [ -L "$root" ] || { [ -e "$root" ] && [ ! -d "$root" ]; }; then
  fail "$root is no folder"
fi
mkdir -p "$root"
[ "$(stat -c %u "$root")" = 0 ] || fail "$root does not belong to root"
chmod go-w "$root"

# The lock folder, closed to the group's writes first: from then on no other account can put a
# name in it, swap one or take one away, so what follows acts on names that stay what it saw.
if [ -L "$folder" ] || { [ -e "$folder" ] && [ ! -d "$folder" ]; }; then
  rm -f "$folder"
fi
mkdir -p "$folder"
chown root:"$group" "$folder"
# 00750: a set-group-id bit of the earlier layout goes as well.
chmod 00750 "$folder"

# `name` kept when it is a plain file of root's with `owner_group` and `mode` and one link (no
# other name of a file elsewhere); otherwise replaced by a fresh file made here with them.
lock_file() {
  local name="$1" owner_group="$2" mode="$3" path="$folder/$1" fresh
  if [ ! -L "$path" ] && [ -f "$path" ] &&
     [ "$(stat -c '%u %G %a %h' "$path")" = "0 $owner_group $mode 1" ]; then
    return
  fi
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    rm -rf -- "$path"
  fi
  fresh="$(mktemp "$folder/.lock.XXXXXX")"
  chgrp "$owner_group" "$fresh"
  chmod "$mode" "$fresh"
  # One rename: a program that opens the name meanwhile finds the old file or the new one.
  mv -fT -- "$fresh" "$path"
}
lock_file Corvane.lock "$group" 640
lock_file ZLService.lock root 600
find "$folder" -mindepth 1 -maxdepth 1 ! -name Corvane.lock ! -name ZLService.lock -exec rm -rf -- {} +
echo "setup-machine: $folder holds the group $group's locks; accounts of the group: $(getent group "$group" | cut -d: -f4)"
