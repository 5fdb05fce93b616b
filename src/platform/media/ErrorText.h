#pragma once
// The texts of the media graph's results, for callers that show or log a
// failure to a person.
#include "platform/media/Media.h"

namespace media {

// The text of a result this layer returns (English, one sentence); null for
// a result it never returns.
const char* ErrorText(Result result);

} // namespace media
