#pragma once

// The interface's texts name the font family "微软雅黑" (Microsoft YaHei), which a Linux desktop
// lacks; fontconfig would give a Latin face and draw the Chinese with whatever font it falls back
// to. This makes both names stand for the CJK family the program's dependencies install, so Latin
// and Chinese text share one face. Call once after the Qt application exists, on the GUI thread.
void SubstituteInterfaceFonts();
