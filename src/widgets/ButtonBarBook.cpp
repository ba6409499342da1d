/*
 * Implements a book control whose page selector is a wxButtonBar. Each page gets one button, and
 * the button's id is kept in m_pageIds at the page's index. InsertPage and DoRemovePage keep
 * pages, ids and buttons in the same order. Clicks arrive from the bar as menu commands, which
 * onPageButton turns into SetSelection calls; selection changes check the chosen button through
 * UpdateSelectedPage. DoSize lays out the bar and the pages, and insertions made while the book is
 * frozen are laid out when it is thawed.
 */
#include "widgets/ButtonBarBook.h"

#include <algorithm>

namespace wx {

wxDEFINE_EVENT(wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGING, wxButtonBarBookEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGED, wxButtonBarBookEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxButtonBarBookEvent, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxButtonBarBook, wxBookCtrlBase);

// Page buttons get their update-UI answer from the range handler; menu commands from other sources
// are passed on by onPageButton.
wxBEGIN_EVENT_TABLE(wxButtonBarBook, wxBookCtrlBase)
    EVT_MENU(wxID_ANY, wxButtonBarBook::onPageButton)
    EVT_SIZE(wxButtonBarBook::onSize)
    EVT_UPDATE_UI_RANGE(wxButtonBarBook::FirstPageId, wxButtonBarBook::LastPageId, wxButtonBarBook::onUpdateUI)
wxEND_EVENT_TABLE()

wxButtonBarBook::wxButtonBarBook() = default;

wxButtonBarBook::wxButtonBarBook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
{
    Create(parent, id, pos, size, style, name);
}

wxButtonBarBook::~wxButtonBarBook()
{
    // Images handed over by AssignPageImages are deleted with the book.
    if (m_ownsImages)
        delete m_images;
}

bool wxButtonBarBook::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
{
    if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, name))
        return false;
    m_bookctrl = new wxButtonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, wxS("wxButtonBar"));
    return true;
}

void wxButtonBarBook::AssignPageImages(std::vector<wxImage>* images)
{
    // Passing the list already held does not delete it; any other list the book owned is freed.
    if (m_ownsImages && images != m_images)
        delete m_images;
    m_images = images;
    // After this call the book owns the list.
    m_ownsImages = true;
}

bool wxButtonBarBook::SetPageText(size_t, const wxString&)
{
    // Labels and images are fixed when a page is inserted. These setters report failure, and the
    // image query always reports none.
    return false;
}

wxString wxButtonBarBook::GetPageText(size_t n) const
{
    // A page's text is the label of its button.
    if (n >= m_pageIds.size() || !m_bookctrl)
        return wxString();
    return GetButtonBar()->GetButtonLabel(m_pageIds[n]);
}

int wxButtonBarBook::GetPageImage(size_t) const
{
    return -1;
}

bool wxButtonBarBook::SetPageImage(size_t, int)
{
    return false;
}

wxSize wxButtonBarBook::CalcSizeFromPage(const wxSize& pageSize) const
{
    // The bar's height is added whatever the alignment.
    return wxSize(pageSize.x, pageSize.y + ControllerSize().y);
}

bool wxButtonBarBook::DeleteAllPages()
{
    // Ids start again from the first page id once all pages are gone.
    m_nextId = FirstPageId;
    m_pageIds.clear();
    if (m_bookctrl)
        GetButtonBar()->ClearButtons();
    return wxBookCtrlBase::DeleteAllPages();
}

bool wxButtonBarBook::InsertPage(size_t n, wxWindow* page, const wxString& text, bool select, int imageId)
{
    // Refused before the page is taken: a page without its button would shift every later
    // page against the button ids.
    if (!m_images || !m_bookctrl)
        return false;
    if (!wxBookCtrlBase::InsertPage(n, page, text, select, imageId))
        return false;
    // Marks a full relayout for the next thaw; insertions made while not frozen are also laid out
    // below.
    m_relayoutPending = true;
    const int id = m_nextId;
    // Ids cycle from FirstPageId to LastPageId and then wrap back to the first.
    if (++m_nextId > LastPageId)
        m_nextId = FirstPageId;
    // An index past the end appends, matching where the button goes.
    const size_t at = std::min(n, m_pageIds.size());
    m_pageIds.insert(m_pageIds.begin() + at, id);
    wxImage image;
    // A negative or out-of-range image index gives a button without an image.
    if (imageId >= 0 && size_t(imageId) < m_images->size())
        image = (*m_images)[imageId];
    wxButtonBar* bar = GetButtonBar();
    // Page buttons show both image and label, use the text as help, and are Plain, because the
    // book checks and unchecks them itself.
    bar->InsertButton(at, id, text, image, ButtonBarItem::ShowImage | ButtonBarItem::ShowLabel, text,
                      ButtonBarItem::Plain);
    if (select) {
        if (m_selection != wxNOT_FOUND && size_t(m_selection) < m_pageIds.size() && m_pageIds[m_selection] != id) {
            // The selection index still counts the pages before the insertion.
            int old = m_selection >= int(at) ? m_selection + 1 : m_selection;
            // The old button is unchecked directly, without a repaint, before the new one is
            // checked.
            if (ButtonBarItem* b = bar->FindButton(m_pageIds[old]))
                b->checked = false;
            if (wxWindow* oldPage = GetPage(old))
                oldPage->Hide();
        }
        bar->SetButtonChecked(id, true);
        m_selection = int(at);
        if (page)
            page->Show();
    } else {
        if (page)
            page->Hide();
        // A page inserted before the selected one moves it one place on.
        if (m_selection != wxNOT_FOUND && m_selection >= int(at))
            ++m_selection;
    }
    InvalidateBestSize();
    // While the book is frozen, the bar and pages are laid out by DoThaw instead.
    if (!IsFrozen()) {
        bar->Realize();
        DoSize();
        bar->Refresh();
    }
    return true;
}

int wxButtonBarBook::SetSelection(size_t n)
{
    // Both go through the base DoSetSelection; only SetSelection asks for the changing and changed
    // events.
    return DoSetSelection(n, SetSelection_SendEvent);
}

int wxButtonBarBook::ChangeSelection(size_t n)
{
    return DoSetSelection(n);
}

int wxButtonBarBook::HitTest(const wxPoint&, long*) const
{
    // No position maps to a page; pages are chosen only through the bar's buttons.
    return -1;
}

void wxButtonBarBook::UpdateSelectedPage(size_t n)
{
    m_selection = int(n);
    // Checks the new page's button. With Plain behaviour the previous button stays checked until
    // the caller clears it, as onPageButton does.
    if (n < m_pageIds.size())
        GetButtonBar()->SetButtonChecked(m_pageIds[n], true);
}

wxBookCtrlEvent* wxButtonBarBook::CreatePageChangingEvent() const
{
    return new wxButtonBarBookEvent(wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGING, GetId(), -1, -1);
}

void wxButtonBarBook::MakeChangedEvent(wxBookCtrlEvent& event)
{
    event.SetEventType(wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGED);
}

wxWindow* wxButtonBarBook::DoRemovePage(size_t n)
{
    // Removes the page and its button without deleting the page window, which is returned.
    const size_t count = GetPageCount();
    if (n >= count)
        return nullptr;
    wxWindow* page = m_pages[n];
    m_pages.erase(m_pages.begin() + n);
    DoInvalidateBestSize();
    if (n < m_pageIds.size()) {
        GetButtonBar()->DeleteButton(m_pageIds[n]);
        m_pageIds.erase(m_pageIds.begin() + n);
        GetButtonBar()->Realize();
        GetButtonBar()->Refresh();
    }
    const int s = m_selection;
    // Removing a page after the selected one leaves the selection as it is.
    if (s < int(n))
        return page;
    // Removing the selected page clears the selection; removing a page before it shifts it back by
    // one. The page then shown is the one before the old selection, or the first: with four pages
    // and the third selected, removing the third selects the second, and removing the first of two
    // selects the one left.
    m_selection = (int(n) == s) ? wxNOT_FOUND : s - 1;
    int show;
    if (count == 1)
        show = wxNOT_FOUND;
    else if (count == 2 || s == 0)
        show = 0;
    else
        show = s - 1;
    // SetSelection runs only when the page to show differs from the adjusted selection. For
    // example, removing the first of four pages with the third selected leaves index 1 on both
    // sides, so no events are sent.
    if (show != wxNOT_FOUND && show != m_selection)
        SetSelection(show);
    return page;
}

wxSize wxButtonBarBook::ControllerSize() const
{
    if (!m_bookctrl)
        return wxSize(0, 0);
    const wxSize full = m_bookctrl->GetSize();
    const wxSize client = m_bookctrl->GetClientSize();
    wxSize size;
    // The height is the bar's height plus its border again: a bar 30 tall with a client height of
    // 26 gives 34.
    size.y = full.y + (full.y - client.y);
    // A fitted bar gives its own width with the same border allowance; otherwise the bar spans the
    // book's client width.
    if (m_bookctrl->HasFlag(wxBB_FIT))
        size.x = full.x + (full.x - client.x);
    else
        size.x = GetClientSize().x;
    return size;
}

wxRect wxButtonBarBook::GetPageRect() const
{
    const wxSize controller = ControllerSize();
    wxRect r(wxPoint(0, 0), GetClientSize());
    // The bar sits on the side named by the alignment bits, top by default; sizes below zero are
    // clamped to zero.
    switch (GetWindowStyle() & wxBK_ALIGN_MASK) {
    case wxBK_BOTTOM: r.height -= controller.y; break;
    case wxBK_LEFT: r.x += controller.x; r.width -= controller.x; break;
    case wxBK_RIGHT: r.width -= controller.x; break;
    default: r.y += controller.y; r.height -= controller.y; break;
    }
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    return r;
}

void wxButtonBarBook::DoSize()
{
    if (!m_bookctrl)
        return;
    // With auto layout the sizer places everything. Otherwise the bar is sized and placed by the
    // alignment, one pixel down for the default top alignment.
    if (GetAutoLayout()) {
        Layout();
    } else {
        const wxSize controller = ControllerSize();
        m_bookctrl->SetSize(controller);
        const wxSize client = GetClientSize();
        const wxSize bar = m_bookctrl->GetSize();
        wxPoint at(0, 1);
        switch (GetWindowStyle() & wxBK_ALIGN_MASK) {
        case wxBK_BOTTOM: at = wxPoint(0, client.y - bar.y); break;
        case wxBK_LEFT: at = wxPoint(0, 0); break;
        case wxBK_RIGHT: at = wxPoint(client.x - bar.x, 0); break;
        default: break;
        }
        if (m_bookctrl->GetPosition() != at)
            m_bookctrl->Move(at);
    }
    // Every page, shown or hidden, gets the page rectangle.
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (wxWindow* page = GetPage(i))
            page->SetSize(GetPageRect());
}

void wxButtonBarBook::relayout()
{
    GetButtonBar()->Realize();
    // The stored selection is cleared first, so it differs from the index passed to SetSelection;
    // that call then shows the page and checks its button again.
    int selection = m_selection == wxNOT_FOUND ? 0 : m_selection;
    // With no pages, nothing is selected.
    if (GetPageCount() > 0) {
        m_selection = wxNOT_FOUND;
        SetSelection(selection);
    }
    DoSize();
}

void wxButtonBarBook::DoThaw()
{
    // Runs the relayout that InsertPage deferred, before the base thaw.
    if (m_relayoutPending) {
        m_relayoutPending = false;
        relayout();
    }
    wxBookCtrlBase::DoThaw();
}

void wxButtonBarBook::onPageButton(wxCommandEvent& event)
{
    // Menu commands of the pages' own tool bars pass through here on their way up.
    if (event.GetEventObject() != m_bookctrl) {
        event.Skip();
        return;
    }
    // The command id is the button's id. Its index among the bar's items equals the page index
    // because the book inserts only page buttons; clicking the selected page does nothing.
    const int index = GetButtonBar()->GetButtonIndex(event.GetId());
    if (index == -1 || index == m_selection)
        return;
    const int old = m_selection;
    // Frozen around the change, so any pending relayout runs once, in Thaw.
    Freeze();
    SetSelection(index);
    if (m_selection != index) {
        // Vetoed: the page that stays keeps its checked button.
        if (old != wxNOT_FOUND && size_t(old) < m_pageIds.size())
            GetButtonBar()->SetButtonChecked(m_pageIds[old], true);
    } else if (old != wxNOT_FOUND && size_t(old) < m_pageIds.size()) {
        // The old page's Plain button is cleared by hand; UpdateSelectedPage has already checked
        // the new one.
        GetButtonBar()->SetButtonChecked(m_pageIds[old], false);
    }
    Thaw();
}

void wxButtonBarBook::onSize(wxSizeEvent& event)
{
    // The selection is kept as it is: resending page events on every resize would let a
    // vetoing handler leave the book without a page.
    if (m_bookctrl)
        GetButtonBar()->Realize();
    DoSize();
    event.Skip();
}

void wxButtonBarBook::onUpdateUI(wxUpdateUIEvent& event)
{
    // Page buttons are always enabled.
    event.Enable(true);
}

} // namespace wx
