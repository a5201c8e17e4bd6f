#pragma once

#include <string>

namespace corvane::test {

// The private folder this test process runs in. HOME, the XDG folders, TMPDIR and
// CORVANE_SYSTEM_ROOT all point below it, so no test touches the real home or /var.
const std::string& TestRoot();

// A folder of the running case's own below TestRoot(), made on first use: the cases of a program
// run whole share one root.
std::string CaseFolder();

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, TMPDIR and CORVANE_SYSTEM_ROOT
// below a fresh temporary folder. Called by the test main before any test runs.
void EnterTestRoot();

// Removes the folder made by EnterTestRoot.
void LeaveTestRoot();

}  // namespace corvane::test
