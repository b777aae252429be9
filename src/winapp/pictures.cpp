#include "winapp/pictures.h"

#include <initializer_list>

namespace rpo::winapp {

namespace {

constexpr UINT_PTR kFlatSubclassId = 1;
constexpr wchar_t kHotProperty[] = L"RpoviewFlatHot";

struct Shape {
  int x, y, w, h;
  COLORREF enabled;
  COLORREF disabled;
};

// The floppy: its body, the label, the shutter and the shutter's slot.
constexpr Shape kFloppy[] = {
    {1, 1, 14, 14, RGB(0x1f, 0x4e, 0x9a), RGB(0x9a, 0x9a, 0x9a)},
    {3, 2, 10, 6, RGB(0xf4, 0xf4, 0xf4), RGB(0xdc, 0xdc, 0xdc)},
    {4, 10, 8, 5, RGB(0xb8, 0xc4, 0xd6), RGB(0xc4, 0xc4, 0xc4)},
    {9, 11, 2, 3, RGB(0x1f, 0x4e, 0x9a), RGB(0x9a, 0x9a, 0x9a)},
};

HBITMAP DrawFloppy(bool enabled, COLORREF transparent) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, SaveButtonPictures::kSize, SaveButtonPictures::kSize);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const auto fill = [dc](int x, int y, int w, int h, COLORREF colour) {
    const RECT r{x, y, x + w, y + h};
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  };
  fill(0, 0, SaveButtonPictures::kSize, SaveButtonPictures::kSize, transparent);
  for (const Shape& s : kFloppy) fill(s.x, s.y, s.w, s.h, enabled ? s.enabled : s.disabled);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

LRESULT CALLBACK FlatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR /*data*/) {
  switch (msg) {
    case WM_MOUSEMOVE:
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
    case WM_SETFOCUS:
      // A press gives a button the focus: hand it back to where it was.
      if (wParam != 0) SetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_NCDESTROY:
      RemovePropW(hwnd, kHotProperty);
      RemoveWindowSubclass(hwnd, FlatProc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

SaveButtonPictures::SaveButtonPictures() {
  constexpr COLORREF kTransparent = RGB(255, 0, 255);
  images_ = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, 2, 0);
  for (const bool enabled : {true, false}) {
    const HBITMAP bitmap = DrawFloppy(enabled, kTransparent);
    ImageList_AddMasked(images_, bitmap, kTransparent);
    DeleteObject(bitmap);
  }
}

SaveButtonPictures::~SaveButtonPictures() {
  if (images_ != nullptr) ImageList_Destroy(images_);
}

void SaveButtonPictures::Draw(HDC dc, int x, int y, bool enabled) const {
  ImageList_Draw(images_, enabled ? 0 : 1, dc, x, y, ILD_TRANSPARENT);
}

void MakeFlat(HWND button) { SetWindowSubclass(button, FlatProc, kFlatSubclassId, 0); }

void DrawFlatButton(const DRAWITEMSTRUCT& item, const SaveButtonPictures& pictures) {
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool hot = GetPropW(item.hwndItem, kHotProperty) != nullptr;
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (!disabled && (pressed || hot)) DrawEdge(item.hDC, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  const int shift = pressed ? 1 : 0;
  pictures.Draw(item.hDC, (r.right - r.left - SaveButtonPictures::kSize) / 2 + shift,
                (r.bottom - r.top - SaveButtonPictures::kSize) / 2 + shift, !disabled);
}

}  // namespace rpo::winapp
