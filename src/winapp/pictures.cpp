/*
 * Draws the save button's floppy picture in code into a two-image list and makes a BUTTON flat.
 * The shared FlatButton handler marks a button hot with a window property on the first pointer
 * move and clears it when the pointer leaves or the button is destroyed. DrawFlatButton reads that
 * property, together with the item state, to pick the frame and the picture.
 */
#include "winapp/pictures.h"

#include <initializer_list>

#include "form/form_layout.h"
#include "winapp/gdi.h"
#include "winapp/window_proc.h"

namespace rpo::winapp {

namespace {

constexpr wchar_t kHotProperty[] = L"RpoviewFlatHot";

// Paints the whole bitmap in the transparent colour, then each shape of kSavePicture in its
// enabled or disabled colour; gives an empty bitmap when the DC or the bitmap cannot be made.
OwnedBitmap DrawFloppy(bool enabled, COLORREF transparent) {
  constexpr int kSize = SaveButtonPictures::kSize;
  const WindowDc screen(nullptr);
  const MemoryDc dc(screen.Get());
  OwnedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), kSize, kSize));
  if (!dc || !bitmap) return {};
  {
    const SelectedObject selected(dc.Get(), bitmap.Get());
    // ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour, so
    // no brush is needed.
    const auto fill = [&dc](int x, int y, int w, int h, COLORREF colour) {
      const RECT r{x, y, x + w, y + h};
      SetBkColor(dc.Get(), colour);
      ExtTextOutW(dc.Get(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    };
    fill(0, 0, kSize, kSize, transparent);
    for (const PictureShape& s : kSavePicture) fill(s.x, s.y, s.width, s.height, enabled ? s.enabled : s.disabled);
  }
  // The inner scope has already deselected the bitmap from the memory DC before it is handed on.
  return bitmap;
}

// The flat button follows the pointer and gives the focus back where it came from.
class FlatButton final : public WindowHandler {
 public:
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_MOUSEMOVE:
        // Only the first move after entering does this: TME_LEAVE is one-shot, so the leave notice
        // is asked for again on each new entry.
        if (GetPropW(hwnd, kHotProperty) == nullptr) {
          SetPropW(hwnd, kHotProperty, reinterpret_cast<HANDLE>(1));
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
          TrackMouseEvent(&track);
          InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
      case WM_MOUSELEAVE:
        RemovePropW(hwnd, kHotProperty);
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
      // wParam is the window that lost the focus; returning without the default processing keeps
      // the button from holding it.
      case WM_SETFOCUS:
        // A press gives a button the focus: hand it back to where it was.
        if (wParam != 0) SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
      case WM_NCDESTROY:
        RemovePropW(hwnd, kHotProperty);
        break;
      default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
};

// One handler serves every flat button.
FlatButton flatButton;  // keeps no state of its own: a button's is in its property

}  // namespace

SaveButtonPictures::SaveButtonPictures() {
  constexpr COLORREF kTransparent = RGB(255, 0, 255);
  // Magenta pixels become the mask. Adding enabled first, then disabled, gives the indexes 0 and 1
  // that Draw picks.
  images_ = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, 2, 0);
  for (const bool enabled : {true, false}) {
    const OwnedBitmap bitmap = DrawFloppy(enabled, kTransparent);
    ImageList_AddMasked(images_, bitmap.Get(), kTransparent);
  }
}

SaveButtonPictures::~SaveButtonPictures() {
  if (images_ != nullptr) ImageList_Destroy(images_);
}

void SaveButtonPictures::Draw(HDC dc, int x, int y, bool enabled) const {
  ImageList_Draw(images_, enabled ? 0 : 1, dc, x, y, ILD_TRANSPARENT);
}

void MakeFlat(HWND button) { Subclass(button, flatButton); }

void DrawFlatButton(const DRAWITEMSTRUCT& item, const SaveButtonPictures& pictures) {
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool hot = GetPropW(item.hwndItem, kHotProperty) != nullptr;
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  // Raised while hot, sunken while pressed, and no edge while disabled.
  if (!disabled && (pressed || hot)) DrawEdge(item.hDC, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  const int shift = pressed ? 1 : 0;
  // Centres the picture and shifts it one pixel while pressed: a 24-pixel-wide button and a
  // 16-pixel picture give x = 4, or 5 when pressed.
  pictures.Draw(item.hDC, (r.right - r.left - SaveButtonPictures::kSize) / 2 + shift,
                (r.bottom - r.top - SaveButtonPictures::kSize) / 2 + shift, !disabled);
}

}  // namespace rpo::winapp
