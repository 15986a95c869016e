#pragma once

#include "host/frontend/HostScreen.h"
#include "host/frontend/TerminalCells.h"
#include "host/frontend/TerminalPicture.h"
#include "host/frontend/TerminalRules.h"

#include <vector>

// A screen the host draws (the roll viewer) as terminal cells, `columns` x `rows`: its words as
// text in rows of their own, at the columns of their places in the frame (moved right where a
// word before them has not ended, shortened with an ellipsis where the row ends), and its bands
// of picture in block symbols in the rows hostScreenRows leaves them.
void hostScreenCells(const HostScreen& screen, int columns, int rows, TerminalColours colours,
                     TerminalPicture& picture, std::vector<TerminalCell>& cells);
