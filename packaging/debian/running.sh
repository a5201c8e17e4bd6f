# The processes that run one of the installed programs given (as patterns of its path); a program
# whose file an upgrade replaced shows as "<path> (deleted)". Matched by the executable, never by
# a name another program could carry.
running() {
  for process in /proc/[0-9]*; do
    exe="$(readlink "$process/exe" 2>/dev/null || true)"
    for program in "$@"; do
      # shellcheck disable=SC2254 # the programs are patterns
      case "$exe" in
        $program|$program" (deleted)") echo "${process#/proc/}" ;;
      esac
    done
  done
}
