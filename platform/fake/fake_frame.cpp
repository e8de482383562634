// Fake frame service.
#include "platform/fake/fake.h"

namespace fake {

void ResetFrame() {}

}  // namespace fake
