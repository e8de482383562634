// Fake sheet service.
#include "platform/fake/fake.h"

namespace fake {

void ResetSheet() {}

}  // namespace fake
