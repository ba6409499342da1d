/*
 * Implements an owner-drawn bar whose items are heap-owned records kept in order in m_items.
 * Adding, inserting or deleting items only marks the layout dirty. Realize then places every item
 * in rows and renders the gradient background into m_backBuffer, and the size handler calls
 * Realize too. Painting blits that buffer and draws each item over it, with a look chosen from its
 * checked state and from the hover and press pointers. The mouse handlers keep those two pointers
 * and repaint the rectangles they touch; a release over the pressed enabled button applies its
 * check or radio behaviour and sends a menu command with its id.
 */
#include "widgets/ButtonBar.h"

#include "widgets/DrawingFunctions.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>

namespace wx {

namespace {

wxColour sys(wxSystemColour c)
{
    return wxSystemSettings::GetColour(c);
}

// Grey, translucent copy of a button image for its disabled look.
wxImage makeDisabledImage(const wxImage& source, bool faded)
{
    // An invalid source gives an empty image; InsertButton calls this for every button, including
    // buttons given no image.
    if (!source.IsOk())
        return wxImage();
    wxImage out = source.Copy();
    // Taken from the source before InitAlpha, so the source's own alpha is used only when it
    // really had one.
    const bool hadAlpha = source.HasAlpha();
    if (!out.HasAlpha())
        out.InitAlpha();
    const double f = faded ? 0.4 : 1.0;
    const int w = out.GetWidth();
    const int h = out.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The green channel stands in for the grey level; with fading it is scaled by 0.4, so
            // green 200 becomes 80.
            unsigned char g = static_cast<unsigned char>(source.GetGreen(x, y) * f);
            out.SetRGB(x, y, g, g, g);
            // Without a source alpha the grey level becomes the opacity, so darker pixels turn
            // more transparent. Either way it is scaled by 0.4, so grey 80 gives alpha 32.
            double a = hadAlpha ? source.GetAlpha(x, y) : g;
            out.SetAlpha(x, y, static_cast<unsigned char>(0.4 * a));
        }
    return out;
}

} // namespace

wxBEGIN_EVENT_TABLE(wxButtonBar, wxPanel)
    EVT_ERASE_BACKGROUND(wxButtonBar::onEraseBackground)
    EVT_PAINT(wxButtonBar::onPaint)
    EVT_LEFT_DOWN(wxButtonBar::onLeftDown)
    EVT_LEFT_UP(wxButtonBar::onLeftUp)
    EVT_MOTION(wxButtonBar::onMotion)
    EVT_LEAVE_WINDOW(wxButtonBar::onLeave)
    EVT_SIZE(wxButtonBar::onSize)
wxEND_EVENT_TABLE()

wxButtonBar::wxButtonBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
    , m_checkedFill(stepColour(sys(wxSYS_COLOUR_HIGHLIGHT), 192))
    , m_checkedBorder(sys(wxSYS_COLOUR_HIGHLIGHT))
    , m_face(sys(wxSYS_COLOUR_BTNFACE))
    , m_highlight(sys(wxSYS_COLOUR_BTNHIGHLIGHT))
    , m_shadow(sys(wxSYS_COLOUR_BTNSHADOW))
    , m_tabLight(sys(wxSYS_COLOUR_3DLIGHT))
    , m_tabShadow(sys(wxSYS_COLOUR_BTNSHADOW))
    , m_hotFill(stepColour(sys(wxSYS_COLOUR_HIGHLIGHT), 172))
    , m_hotBorder(sys(wxSYS_COLOUR_HIGHLIGHT))
    , m_pressedFill(stepColour(sys(wxSYS_COLOUR_HIGHLIGHT), 162))
    , m_pressedBorder(sys(wxSYS_COLOUR_3DDKSHADOW))
    , m_text(sys(wxSYS_COLOUR_BTNTEXT))
    , m_textShadow(stepColour(sys(wxSYS_COLOUR_BTNTEXT), 80))
    , m_disabledText(sys(wxSYS_COLOUR_GRAYTEXT))
{
    // The paint handler covers the whole client area and uses wxAutoBufferedPaintDC, which expects
    // this background style, so no system erase runs first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxButtonBar::~wxButtonBar()
{
    // The bar owns every item record; windows referenced by Window items are not deleted here.
    for (ButtonBarItem* item : m_items)
        delete item;
}

void wxButtonBar::AddButton(int id, const wxString& label, const wxImage& image, int itemStyle,
                            const wxString& helpText, int behaviour)
{
    // Appending is an insert at the end index, which InsertButton accepts.
    InsertButton(m_items.size(), id, label, image, itemStyle, helpText, behaviour);
}

void wxButtonBar::InsertButton(size_t index, int id, const wxString& label, const wxImage& image, int itemStyle,
                               const wxString& helpText, int behaviour)
{
    // An index past the end is ignored without notice; an index equal to the size appends.
    if (index > m_items.size())
        return;
    auto* item = new ButtonBarItem;
    item->kind = ButtonBarItem::Button;
    item->id = id;
    item->label = label;
    item->image = image;
    // The disabled image is built once, from the fade style the bar has now; changing that style
    // later leaves existing buttons as they are.
    item->disabledImage = makeDisabledImage(image, HasFlag(wxBB_FADE_DISABLED));
    item->style = itemStyle;
    item->helpText = helpText;
    item->behaviour = behaviour;
    m_items.insert(m_items.begin() + index, item);
    // Nothing moves on screen until Realize lays the bar out again.
    m_layoutDirty = true;
}

void wxButtonBar::InsertSeparator(size_t index)
{
    if (index > m_items.size())
        return;
    auto* item = new ButtonBarItem;
    // A separator keeps the default id 0 and Plain behaviour, so it also ends a radio run in
    // checkRadio.
    item->kind = ButtonBarItem::Separator;
    m_items.insert(m_items.begin() + index, item);
    m_layoutDirty = true;
}

bool wxButtonBar::DeleteButton(int id)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [id](ButtonBarItem* i) { return i->id == id; });
    if (it == m_items.end())
        return false;
    ButtonBarItem* doomed = *it;
    // The mouse state points into the list: never leave it dangling.
    if (m_hovered == doomed)
        m_hovered = nullptr;
    if (m_pressed == doomed)
        m_pressed = nullptr;
    // Erased before the delete, so the vector never holds a freed pointer.
    m_items.erase(it);
    delete doomed;
    m_layoutDirty = true;
    return true;
}

void wxButtonBar::ClearButtons()
{
    // Cleared before the deletes so that no mouse state outlives the items.
    m_hovered = m_pressed = nullptr;
    for (ButtonBarItem* item : m_items)
        delete item;
    m_items.clear();
    m_layoutDirty = true;
}

ButtonBarItem* wxButtonBar::FindButton(int id) const
{
    // Returns the first item of any kind with that id; with duplicate ids only the earliest one is
    // reached.
    for (ButtonBarItem* item : m_items)
        if (item->id == id)
            return item;
    return nullptr;
}

int wxButtonBar::GetButtonIndex(int id) const
{
    // The index counts every item, separators included, and is -1 when no item has the id.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->id == id)
            return int(i);
    return -1;
}

wxString wxButtonBar::GetButtonLabel(int id) const
{
    ButtonBarItem* item = FindButton(id);
    return item ? item->label : wxString();
}

ButtonBarItem* wxButtonBar::FindButtonAt(const wxPoint& point) const
{
    // Only Button items can be hit, and the test uses the rectangles from the last layout.
    for (ButtonBarItem* item : m_items)
        if (item->kind == ButtonBarItem::Button && item->rect.Contains(point))
            return item;
    return nullptr;
}

void wxButtonBar::setChecked(ButtonBarItem* item, bool checked)
{
    // An unchanged state causes no repaint.
    if (item->checked == checked)
        return;
    item->checked = checked;
    RefreshRect(item->rect, false);
}

void wxButtonBar::checkRadio(ButtonBarItem* item)
{
    // The radio group is the unbroken run of Radio items around the item. For items Plain, Radio,
    // Radio, Radio, Plain and a call on the third, the second to fourth are cleared and the third
    // is then checked.
    auto pos = std::find(m_items.begin(), m_items.end(), item);
    if (pos == m_items.end())
        return;
    // Walks backward starting with the item itself. It stops at the first non-Radio item or after
    // handling the first element, so the iterator never steps before begin.
    for (auto it = pos;; --it) {
        if ((*it)->behaviour != ButtonBarItem::Radio)
            break;
        setChecked(*it, false);
        if (it == m_items.begin())
            break;
    }
    for (auto it = pos + 1; it != m_items.end() && (*it)->behaviour == ButtonBarItem::Radio; ++it)
        setChecked(*it, false);
    setChecked(item, true);
}

void wxButtonBar::SetButtonChecked(int id, bool state)
{
    // Unknown ids are ignored.
    ButtonBarItem* item = FindButton(id);
    if (!item)
        return;
    // Plain takes the given state. Radio ignores the state: it always checks the item and clears
    // the rest of its run.
    switch (item->behaviour) {
    case ButtonBarItem::Plain: setChecked(item, state); break;
    case ButtonBarItem::Check: setChecked(item, !item->checked); break;
    case ButtonBarItem::Radio: checkRadio(item); break;
    default: break;
    }
}

bool wxButtonBar::SetBackgroundColour(const wxColour& colour)
{
    // The new colour reaches the back buffer only on the next Realize.
    bool changed = wxPanel::SetBackgroundColour(colour);
    m_backgroundDirty = true;
    return changed;
}

void wxButtonBar::UpdateWindowUI(long flags)
{
    // Hidden bars send no update-UI queries.
    if (!IsShownOnScreen())
        return;
    wxPanel::UpdateWindowUI(flags);
    wxWindow* top = wxGetTopLevelParent(this);
    // A bar whose top-level window is queued for deletion sends no queries.
    if (top && wxPendingDelete.Member(top))
        return;
    // Copied first: a handler may change the buttons.
    std::vector<int> ids;
    for (ButtonBarItem* item : m_items)
        if (item->kind == ButtonBarItem::Button)
            ids.push_back(item->id);
    for (int id : ids) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(this);
        // Only handled events change a button; an unhandled query leaves its enabled and checked
        // states as they are.
        if (!GetEventHandler()->ProcessEvent(event))
            continue;
        // Looked up again by id, because the handler may have deleted the button.
        ButtonBarItem* item = FindButton(id);
        if (!item)
            continue;
        if (event.GetSetEnabled() && item->enabled != event.GetEnabled()) {
            item->enabled = event.GetEnabled();
            RefreshRect(item->rect, false);
        }
        if (event.GetSetChecked()) {
            // A check button asked for a state gets that state; flipping it here would
            // toggle it on every idle pass.
            if (item->behaviour == ButtonBarItem::Check)
                setChecked(item, event.GetChecked());
            else
                SetButtonChecked(id, event.GetChecked());
        }
    }
}

void wxButtonBar::Realize()
{
    // Layout comes first because it sets the bar's size and marks the background dirty, and
    // renderBackground sizes the buffer from GetSize.
    if (m_layoutDirty) {
        m_layoutDirty = false;
        layout();
    }
    if (m_backgroundDirty) {
        m_backgroundDirty = false;
        renderBackground();
    }
}

void wxButtonBar::layout()
{
    const bool fit = HasFlag(wxBB_FIT);
    const bool compact = HasFlag(wxBB_COMPACT);
    int height = 0;
    // Without wxBB_FIT the bar keeps at least its current width; with it, the width comes only
    // from the rows.
    int width = fit ? 0 : GetSize().x;
    wxClientDC dc(this);
    dc.SetFont(GetFont());

    size_t rowStart = 0;
    while (rowStart < m_items.size()) {
        // Each row starts at a left margin of 8 pixels, or 2 when compact.
        int x = compact ? 2 : 8;
        int rowHeight = 0;
        int stretchCount = 0;
        size_t i = rowStart;
        for (; i < m_items.size(); ++i) {
            ButtonBarItem* item = m_items[i];
            // A row break ends the row and is stepped over; it gets no rectangle.
            if (item->kind == ButtonBarItem::RowBreak) {
                ++i;
                break;
            }
            wxSize size;
            switch (item->kind) {
            case ButtonBarItem::Button: {
                const bool image = (item->style & ButtonBarItem::ShowImage) && item->image.IsOk();
                // A centred label is drawn over the image area, so it adds no width.
                const bool label = (item->style & ButtonBarItem::ShowLabel) && !(item->style & ButtonBarItem::LabelCentred);
                if (image) {
                    size = item->image.GetSize();
                    if (label)
                        size.x += 2;
                }
                if (label) {
                    wxSize text = dc.GetTextExtent(item->label);
                    size.x += text.x;
                    size.y = std::max(size.y, text.y);
                }
                // For example, a 16x16 image with a 40x13 label gives 16 + 2 + 40 = 58 by 16, and
                // the 4-pixel padding makes it 62 by 20.
                size += wxSize(4, 4);
                break;
            }
            case ButtonBarItem::Window:
                // A Window item without a window still takes 4 pixels.
                size = item->window ? item->window->GetSize() + wxSize(4, 0) : wxSize(4, 0);
                break;
            case ButtonBarItem::Separator: size = wxSize(8, 20); break;
            case ButtonBarItem::Label:
                size = item->labelSize == wxDefaultSize ? dc.GetTextExtent(item->label) : item->labelSize;
                break;
            default: break;
            }
            // This pass stores x and the row top; the vertical position and height are fixed in
            // the second pass, once the row height is known.
            item->rect = wxRect(x, height, size.x, size.y);
            // Items are spaced 2 pixels apart.
            x += size.x + 2;
            rowHeight = std::max(rowHeight, size.y);
            if (item->style & ButtonBarItem::Stretch)
                ++stretchCount;
        }
        const size_t rowEnd = i;
        // The row height is the tallest item plus 5, or plus 2 when compact.
        rowHeight += compact ? 2 : 5;
        // The tab style reserves 11 pixels at the row end for the tab that renderBackground draws.
        if (HasFlag(wxBB_TAB))
            x += 11;
        // The width is the maximum over this row and the rows before it.
        width = std::max(width, x);
        const int rowTop = height;
        height += rowHeight;
        // Free space is split evenly among the row's stretch items and the remainder is dropped:
        // width 300, x 240 and two stretch items give 30 pixels each.
        const int share = stretchCount ? (width - x) / stretchCount : 0;
        int given = 0;
        for (size_t j = rowStart; j < rowEnd; ++j) {
            ButtonBarItem* item = m_items[j];
            if (item->kind == ButtonBarItem::RowBreak)
                continue;
            if (item->kind == ButtonBarItem::Window && item->window) {
                // Windows are centred vertically in the row and moved now; other items get a
                // one-pixel inset above and below.
                int wy = rowTop + (rowHeight - item->window->GetSize().y) / 2;
                item->window->Move(item->rect.x + given, wy);
                item->rect.y = wy;
            } else {
                item->rect.y += 1;
                item->rect.height = rowHeight - 2;
            }
            // Every item shifts right by what earlier stretch items in the row have gained.
            item->rect.x += given;
            if (item->style & ButtonBarItem::Stretch) {
                item->rect.width += share;
                given += share;
            }
        }
        rowStart = rowEnd;
    }
    m_size = wxSize(width, height);
    m_backgroundDirty = true;
    // With wxBB_FIT the bar takes the laid-out size; otherwise only its height follows the layout.
    // SetSize can re-enter onSize, which the guard there absorbs.
    if (fit) {
        SetMinSize(m_size);
        SetSize(m_size);
    } else {
        SetMinSize(wxSize(-1, height));
        SetSize(GetSize().x, height);
    }
}

void wxButtonBar::renderBackground()
{
    wxSize size = GetSize();
    // A zero or negative size leaves an invalid buffer, and onPaint then clears with the
    // background colour instead.
    if (size.x <= 0 || size.y <= 0) {
        m_backBuffer = wxBitmap();
        return;
    }
    m_backBuffer = wxBitmap(size.x, size.y, 24);
    wxMemoryDC mdc(m_backBuffer);
    // The background colour fills the buffer first, so the bar is flat without a gradient style or
    // when no graphics context can be made.
    mdc.SetBackground(wxBrush(GetBackgroundColour()));
    mdc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(mdc));
    if (!gc)
        return;
    const int w = size.x;
    const int h = size.y;
    const bool horz = HasFlag(wxBB_GRADIENT_HORZ);
    const bool vert = HasFlag(wxBB_GRADIENT_VERT);
    gc->SetPen(*wxTRANSPARENT_PEN);
    // Tab shape: an 11-pixel rounded strip at the right end shaded top to bottom, then a rounded
    // body whose upper half runs highlight to face and whose lower half runs face to shadow.
    if (HasFlag(wxBB_TAB) && (horz || vert)) {
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, h, m_tabLight, m_tabShadow));
        gc->DrawRoundedRectangle(w - 11, 0, 11, h, 3);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, h / 2, m_highlight, m_face));
        gc->DrawRoundedRectangle(2, 0, w - 10, h / 2 + 3, 3);
        // The lower rectangle starts 3 pixels above the middle; the clip hides its top rounded
        // corners, so the two halves join without a notch.
        gc->Clip(2, h / 2, w - 10, h - h / 2 + 3);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, h / 2, 0, h + 1, m_face, m_shadow));
        gc->DrawRoundedRectangle(2, h / 2 - 3, w - 10, h - h / 2 + 3, 3);
        gc->ResetClip();
    } else if (vert) {
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, h / 2, m_highlight, m_face));
        gc->DrawRectangle(0, 0, w, h / 2);
        // The lower band runs face to shadow over its own height: the look of a gradient
        // of period h/2 + 1 starting at -1 that repeats, where Cairo would instead pad
        // it with the shadow colour.
        gc->SetBrush(gc->CreateLinearGradientBrush(0, h / 2, 0, h + 1, m_face, m_shadow));
        // The split into h/2 and h - h/2 covers odd heights: h = 25 gives an upper band of 12 rows
        // and a lower band of 13.
        gc->DrawRectangle(0, h / 2, w, h - h / 2);
    } else if (horz) {
        // The same two bands as the vertical case, split across the width instead.
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, w / 2, 0, m_highlight, m_face));
        gc->DrawRectangle(0, 0, w / 2, h);
        gc->SetBrush(gc->CreateLinearGradientBrush(w / 2, 0, w + 1, 0, m_face, m_shadow));
        gc->DrawRectangle(w / 2, 0, w - w / 2, h);
    }
}

void wxButtonBar::drawLabel(wxDC& dc, const ButtonBarItem* item, int x, int y)
{
    // The shadow is drawn one pixel down and right, and only for enabled items.
    if ((item->style & ButtonBarItem::LabelShadow) && item->enabled) {
        dc.SetTextForeground(m_textShadow);
        dc.DrawText(item->label, x + 1, y + 1);
    }
    dc.SetTextForeground(item->enabled ? m_text : m_disabledText);
    dc.DrawText(item->label, x, y);
}

void wxButtonBar::drawItem(wxDC& dc, ButtonBarItem* item, int flags)
{
    const wxRect& r = item->rect;
    switch (item->kind) {
    case ButtonBarItem::Button: {
        // Flag 1 restores the item's background from the back buffer, 2 is hot, 4 is pressed and 8
        // is checked. Bit 2 beats 4, which beats 8. Flags 0 draw no background and leave what
        // onPaint has already blitted.
        if (flags & 1) {
            if (m_backBuffer.IsOk()) {
                wxMemoryDC src(m_backBuffer);
                dc.Blit(r.x, r.y, r.width, r.height, &src, r.x, r.y);
            }
        } else if (flags & (2 | 4 | 8)) {
            wxColour fill = m_checkedFill, border = m_checkedBorder;
            if (flags & 2) {
                fill = m_hotFill;
                border = m_hotBorder;
            } else if (flags & 4) {
                fill = m_pressedFill;
                border = m_pressedBorder;
            }
            dc.SetBrush(wxBrush(fill));
            dc.SetPen(wxPen(border, 1, wxPENSTYLE_SOLID));
            dc.DrawRectangle(r);
        }
        int labelX = r.x + 2;
        if ((item->style & ButtonBarItem::ShowImage) && item->image.IsOk()) {
            // Disabled items use the grey image built at insertion.
            const wxImage& img = item->enabled ? item->image : item->disabledImage;
            // Drawn 2 pixels in from the left and centred vertically in the rectangle.
            if (img.IsOk())
                dc.DrawBitmap(wxBitmap(img), r.x + 2, r.y + r.height / 2 - img.GetHeight() / 2, true);
            // A label that is not centred starts 4 pixels past the image width.
            if (!(item->style & ButtonBarItem::LabelCentred))
                labelX = r.x + item->image.GetWidth() + 4;
        }
        if (item->style & ButtonBarItem::ShowLabel) {
            dc.SetFont(GetFont());
            wxSize text = dc.GetTextExtent(item->label);
            // For a centred label, rectangle width 62 and text width 40 give an offset of 2 + 31 -
            // 20 = 13.
            if (item->style & ButtonBarItem::LabelCentred)
                labelX = r.x + 2 + r.width / 2 - text.x / 2;
            drawLabel(dc, item, labelX, r.y + r.height / 2 - text.y / 2);
        }
        break;
    }
    case ButtonBarItem::Separator:
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_shadow));
        // A one-pixel line at the rectangle's centre, running from its top to 5 pixels above the
        // client bottom, with its height clamped at zero.
        dc.DrawRectangle(r.x + r.width / 2, r.y, 1, std::max(0, GetClientSize().y - 5));
        break;
    case ButtonBarItem::Label: {
        dc.SetFont(GetFont());
        wxSize text = dc.GetTextExtent(item->label);
        // A Label item's text is centred in its rectangle, which may come from the preset
        // labelSize.
        drawLabel(dc, item, r.x + r.width / 2 - text.x / 2, r.y + r.height / 2 - text.y / 2);
        break;
    }
    default: break;
    }
}

// GTK draws only from paint handlers; the hovered and pressed looks are therefore
// state that the paint handler draws, and a change of look repaints the item.
void wxButtonBar::redrawItem(ButtonBarItem* item, int)
{
    // The flags are not used because onPaint decides the look. A null item is ignored, so callers
    // can pass an empty hover.
    if (item)
        RefreshRect(item->rect, false);
}

// Left empty so that no system erase paints over the buffered drawing.
void wxButtonBar::onEraseBackground(wxEraseEvent&) {}

void wxButtonBar::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // The whole back buffer is blitted first; items with flags 0 then draw only their content over
    // it.
    if (m_backBuffer.IsOk()) {
        wxMemoryDC src(m_backBuffer);
        dc.Blit(0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), &src, 0, 0);
    } else {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    for (ButtonBarItem* item : m_items) {
        // A button looks pressed only while the pointer is over the pressed button, and hot only
        // while nothing is pressed; otherwise it looks checked or plain. Disabled buttons and
        // other kinds keep only the checked bit.
        int flags = item->checked ? 8 : 0;
        if (item->kind == ButtonBarItem::Button && item->enabled) {
            if (item == m_pressed && item == m_hovered)
                flags = 4;
            else if (item == m_hovered && !m_pressed)
                flags = 2;
        }
        drawItem(dc, item, flags);
    }
}

void wxButtonBar::sendCommand(ButtonBarItem* item)
{
    // Sent to the bar's own handler. As a command event it travels up to the parent, where
    // wxButtonBarBook catches it.
    wxCommandEvent event(wxEVT_MENU, item->id);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void wxButtonBar::onMotion(wxMouseEvent& event)
{
    // Hover is frozen while the left button is down, so dragging off a pressed button keeps its
    // pressed look until release.
    if (event.LeftIsDown())
        return;
    ButtonBarItem* hit = FindButtonAt(event.GetPosition());
    // No repaint while the pointer stays on the same item.
    if (hit == m_hovered)
        return;
    redrawItem(m_hovered, 0);
    m_hovered = hit;
    redrawItem(m_hovered, 2);
}

void wxButtonBar::onLeftDown(wxMouseEvent& event)
{
    // A click without any earlier motion over the bar still finds its button.
    if (!m_hovered)
        m_hovered = FindButtonAt(event.GetPosition());
    // Pressing empty space clears m_pressed; disabled buttons can be pressed but are turned away
    // on release.
    m_pressed = m_hovered;
    redrawItem(m_pressed, 4);
}

void wxButtonBar::onLeftUp(wxMouseEvent& event)
{
    ButtonBarItem* hit = FindButtonAt(event.GetPosition());
    ButtonBarItem* pressed = m_pressed;
    // The press ends here, whatever happens next.
    m_pressed = nullptr;
    if (!pressed)
        return;
    // A release off the pressed button cancels it: the button is repainted and no command is sent.
    if (hit != pressed) {
        redrawItem(pressed, 0);
        return;
    }
    // A disabled button applies no behaviour and sends nothing.
    if (!pressed->enabled)
        return;
    switch (pressed->behaviour) {
    case ButtonBarItem::Plain: redrawItem(pressed, 2); break;
    case ButtonBarItem::Check: setChecked(pressed, !pressed->checked); break;
    case ButtonBarItem::Radio: checkRadio(pressed); break;
    default: break;
    }
    redrawItem(pressed, 2);
    // The command goes out after the checked state has changed, so handlers see the new state.
    sendCommand(pressed);
}

void wxButtonBar::onLeave(wxMouseEvent&)
{
    // Leaving the window drops both hover and press, so a press released outside the bar sends
    // nothing.
    redrawItem(m_hovered, 0);
    m_hovered = nullptr;
    m_pressed = nullptr;
}

void wxButtonBar::onSize(wxSizeEvent& event)
{
    // Both dirty flags are set so that Realize redoes the layout and the background for the new
    // size.
    m_layoutDirty = true;
    m_backgroundDirty = true;
    // Laying out sets the bar's size, which comes back here; once is enough.
    static thread_local bool inSize = false;
    if (!inSize) {
        inSize = true;
        Realize();
        inSize = false;
    }
    Refresh();
    event.Skip();
}

} // namespace wx
