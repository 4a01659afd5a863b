/*
 * Loads image strips from resource bitmaps into separate fixed-size 32-bit pixel images. The
 * resource form of Create cuts a bitmap into images cx wide and makes pixels of the mask colour
 * transparent. The size form of Create starts an empty list without masking, to which Add can
 * append further strips. Add only works after a successful Create.
 */
#include "platform/ui/ImageList.h"

#include "platform/ui/Resource.h"

namespace {

// COLORREF is 0x00BBGGRR; pixels are 0xAARRGGBB.
uint32_t RgbOf(COLORREF c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

}  // namespace

BOOL CImageList::Create(UINT bitmapId, int cx, int, COLORREF mask) {
    m_created = false;
    m_images.clear();
    if (cx <= 0) return FALSE;
    HINSTANCE module = AfxGetResourceHandle();
    const ResourceBitmap* bitmap = module ? module->FindBitmap(bitmapId) : nullptr;
    if (!bitmap) return FALSE;
    m_cx = cx;
    m_cy = bitmap->height;
    m_masked = true;
    m_mask = mask;
    // Marked as created before Add because Add refuses an uncreated list, and cleared again if Add
    // fails.
    m_created = true;
    if (Add(bitmapId) < 0) {
        m_created = false;
        return FALSE;
    }
    return TRUE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_masked = false;
    (void)flags;  // 32-bit pixels carry their own alpha
    m_images.clear();
    m_created = true;
    return TRUE;
}

int CImageList::Add(UINT bitmapId) {
    HINSTANCE module = AfxGetResourceHandle();
    const ResourceBitmap* bitmap = module ? module->FindBitmap(bitmapId) : nullptr;
    if (!m_created || !bitmap) return -1;
    const int first = GetImageCount();
    const uint32_t maskRgb = RgbOf(m_mask);
    // Only whole images are cut: a 40-pixel-wide strip with cx 16 gives images at 0 and 16, and
    // the last 8 columns are dropped. A strip narrower than cx adds nothing, yet still returns the
    // current count.
    for (int left = 0; left + m_cx <= bitmap->width; left += m_cx) {
        std::vector<uint32_t> image(static_cast<size_t>(m_cx) * static_cast<size_t>(m_cy), 0);
        // Rows beyond the bitmap's height stay 0, which happens when a strip shorter than the
        // list's height is added.
        for (int y = 0; y < m_cy && y < bitmap->height; ++y)
            for (int x = 0; x < m_cx; ++x) {
                uint32_t p = bitmap->pixels[static_cast<size_t>(y) * bitmap->width + left + x];
                // Mask matching ignores the alpha byte, and a match becomes fully transparent
                // zero.
                if (m_masked && (p & 0xFFFFFFu) == maskRgb) p = 0;
                image[static_cast<size_t>(y) * m_cx + x] = p;
            }
        m_images.push_back(std::move(image));
    }
    return first;
}

// The pointer refers into the image's own storage and stays valid only until the image list is
// cleared or recreated.
const uint32_t* CImageList::GetImagePixels(int index) const {
    if (index < 0 || index >= GetImageCount()) return nullptr;
    return m_images[static_cast<size_t>(index)].data();
}
