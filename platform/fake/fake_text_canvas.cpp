// Fake text canvas service.
#include "platform/fake/fake.h"

namespace fake {

void ResetTextCanvas() {}

}  // namespace fake
