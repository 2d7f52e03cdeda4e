// What the plug-in does when the user changes a parameter: the path-data buttons, and the vertex
// parameters shown or hidden with the count.
#pragma once

#include "instance.h"
#include "ofx_api.h"
#include "path_mapping.h"

namespace smeartrace::ofx {

OfxStatus InstanceChanged(Instance& instance, OfxPropertySetHandle in_args);

// The grid path data is written in: the source's pixels at full resolution, rows from the top.
PixelGrid PathDataGrid(const Instance& instance, OfxTime time);

}  // namespace smeartrace::ofx
