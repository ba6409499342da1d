/*
 * Holds the program's one message presenter and one modal runner; showMessage and showModal call
 * the installed one when it is set, and otherwise fall back to the toolkit's own message box or
 * ShowModal.
 */
#include "Messages.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace userdesk {

const wxString kCaption(wxS("Lumivo"));

namespace {

// A function-local static, so the presenter exists on first use whatever order the program's
// statics start in.
MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

ModalRunner& modalRunner()
{
    static ModalRunner r;
    return r;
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
    // The previous one is handed back so a test can put it back when it is done.
    MessagePresenter old = presenter();
    presenter() = std::move(p);
    return old;
}

int showModal(wxDialog& dialog)
{
    if (modalRunner())
        return modalRunner()(dialog);
    return dialog.ShowModal();
}

ModalRunner setModalRunner(ModalRunner runner)
{
    ModalRunner old = modalRunner();
    modalRunner() = std::move(runner);
    return old;
}

} // namespace userdesk
