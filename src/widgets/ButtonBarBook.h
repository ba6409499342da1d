#pragma once
// A book control whose page selector is a button bar: one button (image and label) per
// page; a click selects the page, announced by the book's own changing/changed events.

#include "widgets/ButtonBar.h"

#include <wx/bookctrl.h>

#include <vector>

namespace wx {

class wxButtonBarBookEvent : public wxBookCtrlEvent {
public:
    wxButtonBarBookEvent(wxEventType type = wxEVT_NULL, int id = 0, int selection = -1, int oldSelection = -1)
        : wxBookCtrlEvent(type, id, selection, oldSelection)
    {
    }
    wxEvent* Clone() const override { return new wxButtonBarBookEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxButtonBarBookEvent);
};

wxDECLARE_EVENT(wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGING, wxButtonBarBookEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGED, wxButtonBarBookEvent);

class wxButtonBarBook : public wxBookCtrlBase {
public:
    // Page buttons take ids from this range, round robin.
    static constexpr int FirstPageId = -10255;
    static constexpr int LastPageId = -10000;

    wxButtonBarBook();
    wxButtonBarBook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxS("wxButtonBarBook"));
    ~wxButtonBarBook() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxS("wxButtonBarBook"));

    // Takes ownership of the page images (frees a set it owned before).
    void AssignPageImages(std::vector<wxImage>* images);
    wxButtonBar* GetButtonBar() const { return static_cast<wxButtonBar*>(m_bookctrl); }
    int GetPageButtonId(size_t n) const { return n < m_pageIds.size() ? m_pageIds[n] : 0; }

    bool SetPageText(size_t n, const wxString& text) override;
    wxString GetPageText(size_t n) const override;
    int GetPageImage(size_t n) const override;
    bool SetPageImage(size_t n, int imageId) override;
    wxSize CalcSizeFromPage(const wxSize& pageSize) const override;
    bool DeleteAllPages() override;
    bool InsertPage(size_t n, wxWindow* page, const wxString& text, bool select = false,
                    int imageId = NO_IMAGE) override;
    int SetSelection(size_t n) override;
    int ChangeSelection(size_t n) override;
    int HitTest(const wxPoint& pt, long* flags = nullptr) const override;

protected:
    void UpdateSelectedPage(size_t n) override;
    wxBookCtrlEvent* CreatePageChangingEvent() const override;
    void MakeChangedEvent(wxBookCtrlEvent& event) override;
    wxWindow* DoRemovePage(size_t n) override;
    // The controller's size: the bar's full height with its border, and the book's
    // width (the bar's own width when it fits its content).
    wxSize ControllerSize() const;
    wxRect GetPageRect() const override;
    void DoSize() override;
    void DoThaw() override;

private:
    void relayout();
    void onPageButton(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);
    void onUpdateUI(wxUpdateUIEvent& event);

    bool m_ownsImages = false;
    bool m_relayoutPending = false;
    std::vector<int> m_pageIds;
    std::vector<wxImage>* m_images = nullptr;
    int m_nextId = FirstPageId;

    wxDECLARE_DYNAMIC_CLASS(wxButtonBarBook);
    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
