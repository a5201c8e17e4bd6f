#pragma once

namespace corvane::test {

// Runs the cases of a test program each in a process of its own, one after another: a child forked
// from this process once GoogleTest knows the cases, in a fresh test root. Each case has the
// isolation of a process of its own (singletons, threads, files, the leak check at its exit), but the
// program's start (loading, relocations, the sanitizers' set-up, static objects) is paid once.
//
// CTest runs the test programs this way, in shards: CORVANE_CASE_SHARD="<index>/<count>" selects
// every count-th case from the index-th on, and CORVANE_CASE_SECONDS bounds each case (120 s
// unless given), after which its process group is killed and the case fails.
class CaseProcesses {
 public:
  // True when CORVANE_CASE_SHARD asks for this way of running.
  static bool Requested();

  // Runs the shard's cases; the program's exit code: 0 when none failed.
  static int RunShard();
};

}  // namespace corvane::test
