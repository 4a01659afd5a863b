// Image list: equal images cut from bitmap resources of the current module,
// kept as pixels so that a driver can paint them and tests can read them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/WinTypes.h"

constexpr UINT ILC_COLOR32 = 0x20;
constexpr UINT ILC_MASK = 0x1;

class CImageList {
public:
    // From a bitmap resource: its width / cx images of its height, pixels of
    // the mask colour made transparent. FALSE when the current module has no
    // such bitmap.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // Empty, cx by cy images.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Appends the images of a bitmap resource (cut cx wide, the top cy rows);
    // the index of the first, -1 on failure.
    int Add(UINT bitmapId);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    BOOL IsCreated() const { return m_created ? TRUE : FALSE; }
    int ImageWidth() const { return m_cx; }
    int ImageHeight() const { return m_cy; }
    // The pixels of an image, cx * cy as 0xAARRGGBB row by row; null for an
    // index outside the list.
    const uint32_t* GetImagePixels(int index) const;

private:
    bool m_created = false;
    bool m_masked = false;
    COLORREF m_mask = 0;
    int m_cx = 16;
    int m_cy = 16;
    std::vector<std::vector<uint32_t>> m_images;
};
