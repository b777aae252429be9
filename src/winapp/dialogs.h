#pragma once

#include <chrono>

#include "platform/text.h"
#include "platform/user_side.h"
#include "winapp/win.h"

namespace rpo::winapp {

// The application's title: the program file's name without its extension ("rpoview").
Text ApplicationTitle();
Text TitleFromProgramPath(TextView path);

// Message boxes are owned by the main window while it is visible; at start-up they stand alone.
HWND DialogOwner(HWND mainWindow);

// The plain message box: the text, one OK button, the application's title.
void ShowMessage(HWND owner, const Text& text);

// A question with its own caption, Yes/No or Yes/No/Cancel, no icon.
Answer Ask(HWND owner, const Text& text, const Text& caption, Buttons buttons);
// MessageBoxW's result as the answer. Cancel in a Yes/No box (Wine gives it for Escape) is No; a box
// that could not be shown (0) is the answer that changes nothing: Cancel, or No.
Answer AnswerFor(int messageBoxResult, Buttons buttons);

// The default error display: an error icon, the application's title, the text as given (the caller
// has added the full stop).
void ShowError(HWND owner, const Text& text);

// Blocks the thread (the pause after the close question).
void Pause(std::chrono::milliseconds duration);

}  // namespace rpo::winapp
