// ParamsSetup, which declares the effect's controls (control_table.h) to the host.
#pragma once

#include "control_table.h"
#include "host_api.h"

namespace smeartrace {

// Declares the thirteen controls through the host's add-parameter callback, then reports the
// count. Errors from the first nine declarations are ignored; the first checkbox error is
// returned at once and the count is left as it was.
PF_Err ParamsSetup(const PF_InData& in_data, PF_OutData& out_data);

}  // namespace smeartrace
