// Fake registry service.
#include "platform/fake/fake.h"

namespace fake {

void ResetRegistry() {}

}  // namespace fake
