#include "Messages.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace userdesk {

const wxString kCaption(wxS("Lumivo"));

namespace {

MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

DialogPresenter& dialogPresenter()
{
    static DialogPresenter p;
    return p;
}

} // namespace

int showMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style)
{
    if (presenter())
        return presenter()(parent, text, caption, style);
    return wxMessageBox(text, caption, style, parent);
}

void showError(wxWindow* parent, const wxString& text)
{
    showMessage(parent, text, kCaption, wxOK | wxICON_ERROR);
}

MessagePresenter setMessagePresenter(MessagePresenter p)
{
    MessagePresenter old = presenter();
    presenter() = std::move(p);
    return old;
}

int showDialog(wxDialog& dialog)
{
    if (dialogPresenter())
        return dialogPresenter()(dialog);
    return dialog.ShowModal();
}

DialogPresenter setDialogPresenter(DialogPresenter p)
{
    DialogPresenter old = dialogPresenter();
    dialogPresenter() = std::move(p);
    return old;
}

} // namespace userdesk
