#pragma once

// Every program and shared library carries the text CORVANE_VERSION_MARKER_PREFIX followed by its
// four-part product version and a NUL; it stands in for the Windows version resource.
#define CORVANE_VERSION_MARKER_PREFIX "CORVANE-PRODUCT-VERSION:"
