#pragma once

// The page's run, the counterpart of RecorderRun: reads the options from the page's address,
// opens the input the page can give (the microphone, a test signal, an audio file chosen or
// dropped on the page), and runs the module on its emulated PC with the page as its front end,
// paced as in the window. Bad options are shown on the page and nothing runs. When a run ends
// the page says how, and a new one starts when the page asks (an audio file chosen, Run again).
// Returns only when nothing could run: the exit code.
int runPage();
