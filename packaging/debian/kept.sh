# The version folders an upgrade moves aside for programs that still run from them
# ("$kept/<name>"), listed in "$kept/.moved" as "<kept name> <folder name>", one a line, so that a
# failed upgrade puts exactly those back and nothing an earlier update kept.
moved_list="$kept/.moved"

# Puts back the folders the upgrade under way moved aside: the installed version is whole again.
put_moved_back() {
  [ -f "$moved_list" ] || return 0
  while read -r name original; do
    if [ -d "$kept/$name" ] && [ ! -e "$root/$original" ]; then
      mv "$kept/$name" "$root/$original"
      echo "corvane: the upgrade failed; $root/$original is back in place"
    fi
  done < "$moved_list"
  rm -f "$moved_list"
  rmdir "$kept" 2>/dev/null || true
}
