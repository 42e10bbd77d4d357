#include "Mac/MacMFC/Controls/ControlHelpers.h"

#include <cstring>

namespace qv {


} // namespace qv
