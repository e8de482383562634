// Fake preview service.
#include "platform/fake/fake.h"

namespace fake {

void ResetPreview() {}

}  // namespace fake
