/*
 * Keeps six 16 by 16 icons as rows of palette letters, turns each letter into an opaque 0xAARRGGBB
 * colour, and at load time joins the images left to right into one strip bitmap registered as
 * IDB_ICON_STRIP. ParamTreeIconPixels expands one image by passing every letter through
 * ParamTreeIconColour. The registering initialiser calls it for each index and copies the result
 * into that image's slot of the strip. An image's position in kIcons is its index in the strip, so
 * reordering the array reorders the strip.
 */
#include "logio/res/ParamTreeIcons.h"

#include <vector>

#include "logio/res/LogioResources.h"
#include "logio/res/ToolResources.h"

namespace {

// k black, b blue, l light blue, g green, y yellow, o orange, w white, r red.
const char* const kIcons[kParamTreeIconCount][kParamTreeIconSize] = {
    {// protocol: an antenna mast with waves
     "................", "..b..........b..", ".b..b......b..b.", ".b.b...kk...b.b.",
     ".b.b..kkkk..b.b.", ".b..b.kkkk.b..b.", "..b....kk....b..", ".......kk.......",
     "......kkkk......", "......k..k......", ".....kk..kk.....", ".....k....k.....",
     "....kk....kk....", "....k......k....", "...kkkkkkkkkk...", "................"},
    {// group: a folder
     "................", "................", ".kkkkk..........", "kyyyyyk.........",
     "kyyyyyykkkkkkkk.", "kyyyyyyyyyyyyyyk", "kooooooooooooook", "kyyyyyyyyyyyyyyk",
     "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk",
     "kyyyyyyyyyyyyyyk", "kkkkkkkkkkkkkkkk", "................", "................"},
    {// parameter: a green diamond
     "................", ".......kk.......", "......kggk......", ".....kggggk.....",
     "....kggwgggk....", "...kggwwgggggk..", "..kgggwggggggk..", ".kgggggggggggggk",
     ".kgggggggggggggk", "..kgggggggggggk.", "...kgggggggggk..", "....kgggggggk...",
     ".....kgggggk....", "......kgggk.....", ".......kgk......", "........k......."},
    {// log file: a page with lines
     "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...", "..kwwwwwwwkkkk..",
     "..kwbbbbbwwwwk..", "..kwwwwwwwwwwk..", "..kwbbbbbbbbwk..", "..kwwwwwwwwwwk..",
     "..kwbbbbbbbbwk..", "..kwwwwwwwwwwk..", "..kwbbbbbbbbwk..", "..kwwwwwwwwwwk..",
     "..kwbbbbbwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................"},
    {// data stream: a handset
     "....kkkkkkkk....", "....kllllllk....", "...kkkkkkkkkk...", "...kwwwwwwwwk...",
     "...kwlllllllk...", "...kwlllllllk...", "...kwlllllllk...", "...kwwwwwwwwk...",
     "...kkkkkkkkkk...", "...kwkwkwkwkk...", "...kkkkkkkkkk...", "...kwkwkwkwkk...",
     "...kkkkkkkkkk...", "...kwkwkwkwkk...", "...kkkkkkkkkk...", "................"},
    {// log root: a stack of red-bound pages
     "................", "....kkkkkkkkkk..", "....krrrrrrrrk..", "...kkkkkkkkkkk..",
     "...krrrrrrrrk...", "..kkkkkkkkkkkk..", "..kwwwwwwwwwk...", "..kwbbbbbbbwk...",
     "..kwwwwwwwwwk...", "..kwbbbbbbbwk...", "..kwwwwwwwwwk...", "..kwbbbbbwwwk...",
     "..kwwwwwwwwwk...", "..kkkkkkkkkkk...", "................", "................"},
};

}  // namespace

// Both index and y are bounds-checked, so a caller gets null instead of a pointer outside kIcons.
const char* ParamTreeIconRow(int index, int y) {
    if (index < 0 || index >= kParamTreeIconCount || y < 0 || y >= kParamTreeIconSize)
        return nullptr;
    return kIcons[index][y];
}

// Only the default case yields transparency, since each listed letter has alpha 0xFF. A new
// palette letter needs a case here as well as its use in kIcons.
uint32_t ParamTreeIconColour(char letter) {
    switch (letter) {
        case 'k':
            return 0xFF202020;
        case 'b':
            return 0xFF1F4E9E;
        case 'l':
            return 0xFF8FC3F0;
        case 'g':
            return 0xFF2E9E3A;
        case 'y':
            return 0xFFF2D25C;
        case 'o':
            return 0xFFD9962B;
        case 'w':
            return 0xFFFFFFFF;
        case 'r':
            return 0xFFC0392B;
        default:
            return 0;
    }
}

// Reads kParamTreeIconSize characters from every row without checking length, so each row string
// must hold exactly 16 letters. Pixel (x, y) lands at y * 16 + x; for example, row 3, column 5
// lands at 53.
bool ParamTreeIconPixels(int index, uint32_t (&pixels)[kParamTreeIconSize * kParamTreeIconSize]) {
    if (index < 0 || index >= kParamTreeIconCount) return false;
    for (int y = 0; y < kParamTreeIconSize; ++y)
        for (int x = 0; x < kParamTreeIconSize; ++x)
            pixels[y * kParamTreeIconSize + x] = ParamTreeIconColour(kIcons[index][y][x]);
    return true;
}

namespace {

// Bitmap 9000: the six images side by side.
[[maybe_unused]] const bool g_added = [] {
    // kWidth is 6 * 16 = 96, and the strip holds 96 * 16 = 1536 pixels.
    constexpr int kWidth = kParamTreeIconCount * kParamTreeIconSize;
    std::vector<uint32_t> strip(static_cast<size_t>(kWidth) * kParamTreeIconSize);
    uint32_t pixels[kParamTreeIconSize * kParamTreeIconSize];
    // Image i occupies columns i * 16 to i * 16 + 15 of each strip row; for image 2, row 1, column
    // 7 the index is 1 * 96 + 32 + 7 = 135. The result of ParamTreeIconPixels is not checked
    // because i only runs from 0 to 5.
    for (int i = 0; i < kParamTreeIconCount; ++i) {
        ParamTreeIconPixels(i, pixels);
        for (int y = 0; y < kParamTreeIconSize; ++y)
            for (int x = 0; x < kParamTreeIconSize; ++x)
                strip[static_cast<size_t>(y) * kWidth + i * kParamTreeIconSize + x] =
                    pixels[y * kParamTreeIconSize + x];
    }
    // Width 96 and height 16 describe the whole strip, six images side by side.
    LogioResources().AddBitmap(IDB_ICON_STRIP, kWidth, kParamTreeIconSize, std::move(strip));
    return true;
}();

}  // namespace
