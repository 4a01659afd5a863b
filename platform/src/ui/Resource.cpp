/*
 * Keeps dialog templates, strings and bitmaps in maps keyed by id, and routes string loading
 * through one current module held in a file-level global. Each Find method returns a pointer into
 * its map, or null when the id is missing. CResourceHandle makes a module current in its
 * constructor and puts back the previous one in its destructor, so nested handles unwind in
 * reverse order. AfxLoadString and LoadResString read only from the current module, giving false
 * or an empty string when none is set or the id is absent.
 */
#include "platform/ui/Resource.h"

#include "platform/ui/MessageBox.h"

void CResourceModule::AddDialog(DialogTemplate dialog) {
    // The id is read before the move, because the moved-from template can no longer be relied on.
    const UINT id = dialog.id;
    m_dialogs[id] = std::move(dialog);
}

void CResourceModule::AddString(UINT id, CString text) { m_strings[id] = std::move(text); }

void CResourceModule::AddBitmap(UINT id, int width, int height, std::vector<uint32_t> pixels) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // The pixel list is padded with zeros or cut to exactly width*height. For example, 2x3 with 4
    // pixels gains two zero pixels, and a negative side, clamped to 0, leaves an empty list.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m_bitmaps[id] = {width, height, std::move(pixels)};
}

const DialogTemplate* CResourceModule::FindDialog(UINT id) const {
    auto it = m_dialogs.find(id);
    return it == m_dialogs.end() ? nullptr : &it->second;
}

const CString* CResourceModule::FindString(UINT id) const {
    auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

// The out-parameters are written only when the bitmap exists and are left untouched otherwise.
bool CResourceModule::FindBitmap(UINT id, int& width, int& height) const {
    const ResourceBitmap* bitmap = FindBitmap(id);
    if (!bitmap) return false;
    width = bitmap->width;
    height = bitmap->height;
    return true;
}

const ResourceBitmap* CResourceModule::FindBitmap(UINT id) const {
    auto it = m_bitmaps.find(id);
    return it == m_bitmaps.end() ? nullptr : &it->second;
}

namespace {
HINSTANCE g_current = nullptr;
}

HINSTANCE AfxGetResourceHandle() { return g_current; }
void AfxSetResourceHandle(HINSTANCE module) { g_current = module; }

CResourceHandle::CResourceHandle(HINSTANCE module) : m_previous(g_current) { g_current = module; }
CResourceHandle::~CResourceHandle() { g_current = m_previous; }

bool AfxLoadString(UINT id, CString& out) {
    const CString* s = g_current ? g_current->FindString(id) : nullptr;
    if (!s) return false;
    out = *s;
    return true;
}

CString LoadResString(UINT id) {
    CString s;
    AfxLoadString(id, s);
    return s;
}

// The third argument is ignored.
int AfxMessageBox(UINT stringId, UINT type, UINT) {
    return AfxMessageBox(LoadResString(stringId), type);
}
