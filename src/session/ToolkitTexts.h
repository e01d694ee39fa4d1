#pragma once

#include <QString>

namespace session {

// The toolkit's texts that its own translations leave in English, in the format of the
// toolkit's translation file (see ToolkitLocalizer): one section per language, Portuguese,
// Spanish and English in that order.
QString toolkitTexts();

} // namespace session
