// The handlers of the record table and the search box.
#include "app/main_form.h"

namespace rpo {

void TMainForm::ConnectTableHandlers() {}

}  // namespace rpo
