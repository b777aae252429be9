// The handlers of the save button and of the window's close.
#include "app/main_form.h"

namespace rpo {

void TMainForm::ConnectSaveHandlers() {}

}  // namespace rpo
