#pragma once

// The page's run, the counterpart of RecorderRun: reads the options from the page's address,
// opens the input the page can give (the microphone, a test signal, an audio file chosen or
// dropped on the page), and runs the module on its emulated PC with the page as its front end,
// paced as in the window. Bad options are shown on the page and nothing runs. When a run ends
// the page says how and keeps its roll to view, and a new one starts, with the address read
// afresh, when the page asks (an audio file chosen, the settings' Start, Run again). Never
// returns: the page is served until it is closed.
[[noreturn]] void runPage();
