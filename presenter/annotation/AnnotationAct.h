#pragma once

// The act number of the screen annotation's commands, answers and notices on the phone link.
inline constexpr int kAnnotationAct = 6;
