// The images of bitmap 9000, the parameter trees' icons: six 16 by 16
// images (protocol, group, parameter, log file, data stream, the log root of
// the export wizard), drawn as rows of palette letters so that a graphical
// driver can paint them and a reader can see them.
#pragma once

#include <cstdint>

constexpr int kParamTreeIconCount = 6;
constexpr int kParamTreeIconSize = 16;

// Row y of image index: kParamTreeIconSize palette letters ('.' transparent).
const char* ParamTreeIconRow(int index, int y);
// The colour of a palette letter as 0xAARRGGBB (alpha 0 for '.' and for a
// letter outside the palette).
uint32_t ParamTreeIconColour(char letter);
// The pixels of one image, row by row, as 0xAARRGGBB; false for an index
// outside the strip.
bool ParamTreeIconPixels(int index, uint32_t (&pixels)[kParamTreeIconSize * kParamTreeIconSize]);
