#pragma once

#include "form/form_layout.h"
#include "winapp/win.h"

namespace rpo::winapp {

// The save button's two 16 x 16 pictures, drawn in code: a floppy disk, in colour while the button
// is enabled and grey while it is disabled.
class SaveButtonPictures {
 public:
  SaveButtonPictures();
  ~SaveButtonPictures();
  SaveButtonPictures(const SaveButtonPictures&) = delete;
  SaveButtonPictures& operator=(const SaveButtonPictures&) = delete;

  static constexpr int kSize = kSavePictureSize;
  void Draw(HDC dc, int x, int y, bool enabled) const;

 private:
  HIMAGELIST images_ = nullptr;  // 0: enabled, 1: disabled
};

// The flat save button is an owner-drawn BUTTON: a frame only while the pointer is over it or it is
// pressed, the picture for its state in the middle. MakeFlat subclasses it to follow the pointer and
// to give the focus back where it came from (the button never keeps it).
void MakeFlat(HWND button);
void DrawFlatButton(const DRAWITEMSTRUCT& item, const SaveButtonPictures& pictures);

}  // namespace rpo::winapp
