/*
 * Builds a modal picker from an XRC panel: a message label above a grouped list with one Groups
 * and one Users row section, plus OK and Cancel buttons. Populate appends a row per user or group
 * and stores the entity pointer as the row's data. GetSelections reads those pointers back for the
 * selected rows. The dialog owns the image list, and the list only borrows it.
 */
#include "FileListDialog.h"

#include "AppContext.h"
#include "AppFrame.h"
#include "TextConversion.h"
#include "widgets/XrcPanel.h"

#include <wx/sizer.h>

namespace wx {

using userdesk::toWx;

const wxString& wxFileListDialog::placeholderText()
{
    static const wxString text(wxS("*** No items left to add ***"));
    return text;
}

wxFileListDialog::wxFileListDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, name)
{
    m_panel = loadXrcPanel(this, "ID_SELECT_MEMBER");
    // Every lookup below tolerates this empty panel: the message, the buttons and the panel sizer
    // may all be null.
    if (!m_panel)
        m_panel = new wxPanel(this); // the resource file is missing: an empty dialog
    m_images.reset(userdesk::createEntityImageList(userdesk::appContext().runtimeDir));
    m_message = findXrcControl<wxStaticText>(m_panel, "ID_MSG");
    m_list = new wxListGroupCtrl(m_panel, wxXmlResource::GetXRCID("ID_MEMBERS"), wxDefaultPosition, wxSize(200, 200),
                                 wxLC_REPORT | wxLC_NO_HEADER, wxDefaultValidator, wxS("wxListGroupCtrl"));
    // The list replaces the resource's placeholder for ID_MEMBERS. If that fails, it is added to
    // the panel's own sizer, if the panel has one.
    if (!wxXmlResource::Get()->AttachUnknownControl(wxS("ID_MEMBERS"), m_list, m_panel)) {
        if (wxSizer* sizer = m_panel->GetSizer())
            sizer->Add(m_list, 1, wxEXPAND);
    }
    // SetImageList does not pass ownership; m_images keeps the icons until the destructor detaches
    // them.
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
    m_list->InsertColumn(0, wxS("Name"), wxLIST_FORMAT_LEFT, 200);
    // The display order comes from the ids, not from the call order: Users (1) shows above Groups
    // (3).
    m_list->AddGroup(wxS("Groups"), GroupsGroup);
    m_list->AddGroup(wxS("Users"), UsersGroup);
    m_ok = dynamic_cast<wxButton*>(m_panel->FindWindow(wxID_OK));
    m_cancel = dynamic_cast<wxButton*>(m_panel->FindWindow(wxID_CANCEL));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(sizer);
    SetSize(250, 315);
    CentreOnParent(wxBOTH);
}

wxFileListDialog::~wxFileListDialog()
{
    // The list goes with the dialog's windows, after this: it must not keep the icons.
    m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void wxFileListDialog::Populate(const wxString& message, const Entities& entities)
{
    if (m_message)
        m_message->SetLabel(message);
    // Null entries and entities of any other kind add no row. Rows are appended, and the list is
    // not emptied here.
    bool added = false;
    for (const auto& entry : entities) {
        ax::Entity* entity = entry.second;
        if (!entity)
            continue;
        int group, image;
        if (entity->kind() == ax::Entity::UserKind) {
            group = UsersGroup;
            image = 1;
        } else if (entity->kind() == ax::Entity::GroupKind) {
            group = GroupsGroup;
            image = 3;
        } else {
            continue;
        }
        long row = m_list->InsertItem(group, -1, toWx(entity->getName()), image);
        if (row >= 0) {
            // The entity pointer rides on column 0 of the row; GetSelections casts it back.
            m_list->SetItemData(row, reinterpret_cast<wxUIntPtr>(entity), 0);
            added = true;
        }
    }
    if (!added)
        m_list->InsertItem(wxListGroupCtrl::DefaultGroup, 0, placeholderText());
    m_panel->Layout();
}

void wxFileListDialog::GetSelections(Entities& out) const
{
    // A list of at most one row yields nothing, which covers the lone placeholder.
    if (m_list->GetItemCount() <= 1)
        return;
    wxArrayInt rows;
    m_list->GetSelections(rows);
    for (int row : rows) {
        auto* entity = reinterpret_cast<ax::Entity*>(m_list->GetItemData(row, 0));
        if (!entity || !m_list->IsItemRow(row))
            continue;
        // The key is the row text converted back to store form. Because the map ignores letter
        // case, emplace leaves an existing entry for the same name untouched.
        out.emplace(userdesk::toStore(m_list->GetItemText(row)), entity);
    }
}

} // namespace wx
