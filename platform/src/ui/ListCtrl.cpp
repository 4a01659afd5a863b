/*
 * Keeps a list view's columns, rows, selection and scrolling in memory, attached to the control's
 * window state, and reports changes to the parent through the usual list-view notifications.
 * Setters go through SetItemState so focus and single-selection rules hold and LVN_ITEMCHANGED is
 * sent only for real changes. The User* methods act like mouse input: they refuse a control
 * without a window or one that is hidden or disabled. GetCellColours runs the custom-draw
 * notifications to learn which colours the parent would use for a cell. Every accessor returns an
 * empty or default value for out-of-range input rather than failing.
 */
#include "platform/ui/ListCtrl.h"

#include <algorithm>

#include "WindowState.h"

namespace {
struct Column {
    CString heading;
    int format = LVCFMT_LEFT;
    int width = 0;
};
struct Item {
    // Index 0 is the item's label; the vector may be shorter than the column count, and missing
    // sub-items read as empty.
    std::vector<CString> texts;  // by sub-item
    DWORD_PTR data = 0;
    UINT state = 0;
    int image = -1;
};
struct ListData : platform::ui::detail::ControlData {
    std::vector<Column> columns;
    std::vector<Item> items;
    DWORD exStyle = 0;
    // top is the index of the first visible row, scrollX the horizontal offset in pixels, and mark
    // the selection mark, with -1 meaning none.
    int top = 0;
    int scrollX = 0;
    int mark = -1;
};

constexpr int kRowHeight = 16;

// Adds 1 so that item 0 does not become a null POSITION, which ends iteration.
POSITION ToPos(int index) {
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1));
}
int FromPos(POSITION pos) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1; }
}  // namespace

static ListData& L(const CListCtrl& c) { return c.State()->Data<ListData>(); }

int CHeaderCtrl::GetItemCount() const { return m_list->GetColumnCount(); }

// An out-of-range index appends or prepends instead of failing, and the index actually used is
// returned.
int CListCtrl::InsertColumn(int index, const CString& heading, int format, int width, int) {
    if (!m_state) return -1;
    auto& cols = L(*this).columns;
    index = std::clamp(index, 0, static_cast<int>(cols.size()));
    cols.insert(cols.begin() + index, Column{heading, format, std::max(width, 0)});
    return index;
}

BOOL CListCtrl::DeleteColumn(int index) {
    if (!m_state || index < 0 || index >= GetColumnCount()) return FALSE;
    auto& d = L(*this);
    d.columns.erase(d.columns.begin() + index);
    // Removing the same sub-item from every row keeps each row's texts aligned with the columns.
    for (Item& item : d.items)
        if (index < static_cast<int>(item.texts.size()))
            item.texts.erase(item.texts.begin() + index);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    return m_state ? static_cast<int>(L(*this).columns.size()) : 0;
}

CString CListCtrl::GetColumnHeading(int index) const {
    if (index < 0 || index >= GetColumnCount()) return CString();
    return L(*this).columns[static_cast<size_t>(index)].heading;
}

int CListCtrl::GetColumnFormat(int index) const {
    if (index < 0 || index >= GetColumnCount()) return LVCFMT_LEFT;
    return L(*this).columns[static_cast<size_t>(index)].format;
}

int CListCtrl::GetColumnWidth(int index) const {
    if (index < 0 || index >= GetColumnCount()) return 0;
    return L(*this).columns[static_cast<size_t>(index)].width;
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= GetColumnCount()) return FALSE;
    auto& d = L(*this);
    // The width becomes the widest cell text plus 12, with the heading included for USEHEADER: a
    // longest text of "abc" measures 21 and gives 33.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        int widest = 0;
        for (int i = 0; i < GetItemCount(); ++i)
            widest = std::max(widest, GetStringWidth(GetItemText(i, index)));
        if (width == LVSCW_AUTOSIZE_USEHEADER)
            widest =
                std::max(widest, GetStringWidth(d.columns[static_cast<size_t>(index)].heading));
        width = widest + 12;
    }
    d.columns[static_cast<size_t>(index)].width = std::max(width, 0);
    return TRUE;
}

int CListCtrl::InsertItem(int index, const CString& text, int image) {
    if (!m_state) return -1;
    auto& d = L(*this);
    index = std::clamp(index, 0, static_cast<int>(d.items.size()));
    Item item;
    item.texts.push_back(text);
    item.image = image;
    d.items.insert(d.items.begin() + index, std::move(item));
    // A mark at or after the insertion point moves down with the item it marks.
    if (d.mark >= index) ++d.mark;
    return index;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return FALSE;
    auto& texts = L(*this).items[static_cast<size_t>(item)].texts;
    if (static_cast<int>(texts.size()) <= subItem) texts.resize(static_cast<size_t>(subItem) + 1);
    texts[static_cast<size_t>(subItem)] = text;
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return CString();
    const auto& texts = L(*this).items[static_cast<size_t>(item)].texts;
    return subItem < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(subItem)]
                                                    : CString();
}

BOOL CListCtrl::DeleteItem(int item) {
    if (item < 0 || item >= GetItemCount()) return FALSE;
    auto& d = L(*this);
    d.items.erase(d.items.begin() + item);
    // Deleting the marked item clears the mark; a mark after it moves up by one.
    if (d.mark == item)
        d.mark = -1;
    else if (d.mark > item)
        --d.mark;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (!m_state) return FALSE;
    auto& d = L(*this);
    d.items.clear();
    d.mark = -1;
    d.top = 0;
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    return m_state ? static_cast<int>(L(*this).items.size()) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    if (item < 0 || item >= GetItemCount()) return FALSE;
    L(*this).items[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    if (item < 0 || item >= GetItemCount()) return 0;
    return L(*this).items[static_cast<size_t>(item)].data;
}

int CListCtrl::GetItemImage(int item) const {
    if (item < 0 || item >= GetItemCount()) return -1;
    return L(*this).items[static_cast<size_t>(item)].image;
}

// Item -1 applies the change to every item. Other items lose focus, or selection in a
// single-selection list, before this item changes, so their notifications are sent first.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    if (!m_state) return FALSE;
    if (item == -1) {
        for (int i = 0; i < GetItemCount(); ++i) SetItemState(i, state, mask);
        return TRUE;
    }
    if (item < 0 || item >= GetItemCount()) return FALSE;
    auto& d = L(*this);
    // One item at most has the focus; one is selected in a single-selection list.
    if ((mask & state & LVIS_FOCUSED)) {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != item && (d.items[static_cast<size_t>(i)].state & LVIS_FOCUSED))
                SetItemState(i, 0, LVIS_FOCUSED);
    }
    if ((mask & state & LVIS_SELECTED) && (GetStyle() & LVS_SINGLESEL)) {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != item && (d.items[static_cast<size_t>(i)].state & LVIS_SELECTED))
                SetItemState(i, 0, LVIS_SELECTED);
    }
    Item& it = d.items[static_cast<size_t>(item)];
    const UINT old = it.state;
    it.state = (old & ~mask) | (state & mask);
    // The notification is sent only when a masked bit actually changes, so repeating the same
    // state is silent.
    if (it.state != old) Changed(item, old, it.state);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    if (item < 0 || item >= GetItemCount()) return 0;
    return L(*this).items[static_cast<size_t>(item)].state & mask;
}

BOOL CListCtrl::GetCheck(int item) const {
    // The state image index sits in bits 12 and up; index 2 means checked, as written by SetCheck,
    // and index 1 or none reads as unchecked.
    return (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE;
}

BOOL CListCtrl::SetCheck(int item, BOOL check) {
    return SetItemState(item, (check ? 2u : 1u) << 12, LVIS_STATEIMAGEMASK);
}

UINT CListCtrl::GetSelectedCount() const {
    UINT n = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemState(i, LVIS_SELECTED)) ++n;
    return n;
}

int CListCtrl::GetSelectionMark() const { return m_state ? L(*this).mark : -1; }

int CListCtrl::SetSelectionMark(int item) {
    if (!m_state) return -1;
    const int old = L(*this).mark;
    L(*this).mark = item;
    return old;
}

// A start of -1 begins at item 0. An item matches when its focused and selected bits, taken under
// the same flags, equal those requested.
int CListCtrl::GetNextItem(int start, UINT flags) const {
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
        if ((GetItemState(i, flags & (LVNI_FOCUSED | LVNI_SELECTED))) == (flags & 0x3)) return i;
    return -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int i = GetNextItem(-1, LVNI_SELECTED);
    return i < 0 ? nullptr : ToPos(i);
}

// Returns the item that pos pointed to and advances pos to the next selected item, or to null
// after the last one.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int i = FromPos(pos);
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : ToPos(next);
    return i;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
    if (item < 0 || item >= GetItemCount()) return FALSE;
    auto& d = L(*this);
    CRect rc;
    GetClientRect(&rc);
    // rows is one less than the number of whole rows that fit, or 10 when the client area is no
    // taller than a row. With a height of 100 that gives 5 rows, so item 12 with top 0 moves top
    // to 8.
    const int rows = rc.Height() > kRowHeight ? rc.Height() / kRowHeight - 1 : 10;
    if (item < d.top) d.top = item;
    if (item >= d.top + rows) d.top = item - rows + 1;
    return TRUE;
}

int CListCtrl::GetTopIndex() const { return m_state ? L(*this).top : 0; }

BOOL CListCtrl::Scroll(CSize size) {
    if (!m_state) return FALSE;
    auto& d = L(*this);
    d.scrollX = std::max(0, d.scrollX + size.cx);
    if (size.cy)
        d.top = std::clamp(d.top + size.cy / kRowHeight, 0, std::max(0, GetItemCount() - 1));
    return TRUE;
}

int CListCtrl::GetScrollPos() const { return m_state ? L(*this).scrollX : 0; }

// An index past the last column gives the total width of all columns.
int CListCtrl::GetColumnLeft(int index) const {
    int left = 0;
    for (int i = 0; i < index && i < GetColumnCount(); ++i) left += GetColumnWidth(i);
    return left;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    if (!m_state) return 0;
    const DWORD old = L(*this).exStyle;
    L(*this).exStyle = exStyle;
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const { return m_state ? L(*this).exStyle : 0; }

int CListCtrl::GetStringWidth(const CString& text) const {
    int width = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Each byte below 0x80 counts 7, each other byte that starts a sequence counts 14, and
        // continuation bytes count nothing: "ab" measures 14.
        if (c < 0x80)
            width += 7;
        else if ((c & 0xC0) != 0x80)
            width += 14;
    }
    return width;
}

// Starts from the system colours and keeps them unless the parent asks for item notifications at
// prepaint and then returns CDRF_NEWFONT at the item or sub-item stage. The sub-item stage is used
// only when the item stage requests it.
BOOL CListCtrl::GetCellColours(int item, int subItem, COLORREF& text, COLORREF& background) {
    if (item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= GetColumnCount())
        return FALSE;
    text = GetSysColor(COLOR_WINDOWTEXT);
    background = GetSysColor(COLOR_WINDOW);
    NMLVCUSTOMDRAW draw;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    if (!(SendNotifyToParent(draw.nmcd.hdr) & CDRF_NOTIFYITEMDRAW)) return TRUE;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    draw.nmcd.uItemState = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
    draw.nmcd.lItemlParam = static_cast<LPARAM>(GetItemData(item));
    draw.clrText = text;
    draw.clrTextBk = background;
    const LRESULT itemResult = SendNotifyToParent(draw.nmcd.hdr);
    if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        draw.iSubItem = subItem;
        draw.clrText = text;
        draw.clrTextBk = background;
        if (SendNotifyToParent(draw.nmcd.hdr) & CDRF_NEWFONT) {
            text = draw.clrText;
            background = draw.clrTextBk;
        }
    } else if (itemResult & CDRF_NEWFONT) {
        text = draw.clrText;
        background = draw.clrTextBk;
    }
    return TRUE;
}

void CListCtrl::Changed(int item, UINT oldState, UINT newState) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = static_cast<LPARAM>(GetItemData(item));
    SendNotifyToParent(nm.hdr);
}

namespace {
bool Usable(const CWnd& w) { return w.GetSafeHwnd() && w.IsWindowEnabled() && w.IsWindowVisible(); }
}  // namespace

// Unless adding in a multi-selection list, all other items are deselected first. The clicked item
// then becomes selected, focused and the mark, and NM_CLICK follows.
bool CListCtrl::UserClickItem(int item, bool add) {
    if (!Usable(*this) || item < 0 || item >= GetItemCount()) return false;
    SetFocus();
    if (!add || (GetStyle() & LVS_SINGLESEL)) {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != item) SetItemState(i, 0, LVIS_SELECTED);
    }
    SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(item);
    NMITEMACTIVATE nm;
    nm.hdr.code = NM_CLICK;
    nm.iItem = item;
    SendNotifyToParent(nm.hdr);
    return true;
}

// The click runs first, so the double-click notification always follows a selection change and an
// NM_CLICK.
bool CListCtrl::UserDoubleClickItem(int item) {
    if (!UserClickItem(item)) return false;
    NMITEMACTIVATE nm;
    nm.hdr.code = NM_DBLCLK;
    nm.iItem = item;
    SendNotifyToParent(nm.hdr);
    return true;
}

bool CListCtrl::UserClickHeader(int column) {
    if (!Usable(*this) || column < 0 || column >= GetColumnCount()) return false;
    NMLISTVIEW nm;
    nm.hdr.code = LVN_COLUMNCLICK;
    // An item of -1 with the column in iSubItem marks a header click rather than an item click.
    nm.iItem = -1;
    nm.iSubItem = column;
    SendNotifyToParent(nm.hdr);
    return true;
}

bool CListCtrl::UserCheckItem(int item, bool check) {
    if (!Usable(*this) || item < 0 || item >= GetItemCount()) return false;
    // Goes through SetCheck, so the parent receives LVN_ITEMCHANGED only when the check state
    // really changes.
    SetCheck(item, check ? TRUE : FALSE);
    return true;
}
