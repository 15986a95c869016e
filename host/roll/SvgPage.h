#pragma once

#include "host/roll/PageDrawing.h"

#include <cstdio>
#include <string>

// A page as SVG of `width` by `height` points that readers can search and draw: its texts as
// <text> in the pages' typeface, each held to the width it was laid out at (textLength) so that
// no other face can make it run into its neighbours, a shortened one with its full text as its
// title; each row's paper as a 1-bit PNG drawn dot for dot. False with the reason when the write
// fails.
bool writeSvgPage(const PageDrawing& drawing, double width, double height, std::FILE* file,
                  std::string& error);
// The same page's text; empty when the paper's image cannot be made.
std::string svgPage(const PageDrawing& drawing, double width, double height);
